/*
 * Runs an alarm card through the container's card actions, first on and then off, and checks the
 * alarm itself after each run. A run's outcome holds either the updated card or a text, and the
 * ref on the first run's card ties the later steps to the same alarm.
 */
#include "AppContainer.h"
#include "CardActions.h"
#include "ChatCard.h"
#include "DesktopNotifier.h"
#include "DesktopAlarms.h"
#include "NotificationCenter.h"
#include "InMemoryAppTest.h"
#include "RecordingDesktop.h"

#include <QCoroTask>
#include <QDateTime>

namespace {

class AlarmCardWiringTest : public InMemoryAppTest
{
};

chatcard::ChatCard alarmCard()
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("alarm");
    card.title = QStringLiteral("起床");
    // Only hours and minutes are kept, so a run at 22:30 gives 01:30 with no date.
    card.time = QDateTime::currentDateTime().addSecs(3 * 3600).toString(QStringLiteral("HH:mm"));
    card.state = QStringLiteral("off");
    return card;
}

} // namespace

// The alarm card's switch sets and cancels the container's alarms, and a card whose alarm
// is gone reads as off.
TEST_F(AlarmCardWiringTest, TheSwitchSetsAndCancelsTheAlarm)
{
    AppContainer::Deps environment;
    environment.notifier = std::make_shared<RecordingDesktop>();
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    CardActions &actions = *container->cardActions();

    const CardActionOutcome on = QCoro::waitFor(actions.run(alarmCard(), chatcard::CardAction::turnOn));
    // The text is read only when the check fails; with a card in the outcome, that std::get would
    // throw.
    ASSERT_TRUE(std::holds_alternative<chatcard::ChatCard>(on)) << std::get<QString>(on).toStdString();
    const chatcard::ChatCard set = std::get<chatcard::ChatCard>(on);
    // The card began without a ref; this must hold before the dereferences below.
    ASSERT_TRUE(set.ref);
    EXPECT_EQ(set.state, QStringLiteral("active"));
    EXPECT_TRUE(container->alarms().isAlarmActive(*set.ref));
    EXPECT_EQ(actions.refresh(set).state, QStringLiteral("active"));

    // Takes the returned card, since a fresh alarmCard() would carry no ref to the alarm just set.
    const CardActionOutcome off = QCoro::waitFor(actions.run(set, chatcard::CardAction::turnOff));
    ASSERT_TRUE(std::holds_alternative<chatcard::ChatCard>(off));
    EXPECT_EQ(std::get<chatcard::ChatCard>(off).state, QStringLiteral("off"));
    EXPECT_FALSE(container->alarms().isAlarmActive(*set.ref));
    // The stored card still says active: shown again, it follows the alarm.
    EXPECT_EQ(actions.refresh(set).state, QStringLiteral("off"));
}
