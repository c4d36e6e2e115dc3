/*
 * Checks that setting an alarm schedules a notification and remembers the alarm, and that
 * cancelling undoes both. DesktopAlarms works through a Notifier on a NotificationCenter, which
 * shows notices on the fake desktop and takes its time from a test clock. Permission depends on
 * whether the notification service is present, and the alarm list is kept in the app defaults.
 */
#include "TestClock.h"
#include "DesktopAlarms.h"

#include "AppDefaults.h"
#include "FakeDesktop.h"
#include "JSON.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "TestEnvironment.h"

#include <QFile>

namespace {

class DesktopAlarmsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        // Built from the inside out, since each object is handed the one before it. The members
        // are declared in the same order and so are destroyed in reverse, users first.
        center = std::make_unique<NotificationCenter>(env.path(QStringLiteral("notifications.json")), desktop, clock);
        notifier = std::make_unique<Notifier>(*center, appDefaults());
        alarms = std::make_unique<DesktopAlarms>(*notifier, appDefaults());
    }
    // QCoro's waitFor never returns when the task throws, so the error is caught inside.
    QString set(const QString &label, const QDateTime &moment)
    {
        // The values are passed as arguments and not captured, because a coroutine keeps copies of
        // its parameters in its own frame, whereas captures live in the lambda object.
        return QCoro::waitFor([](DesktopAlarms *alarms, QString label, QDateTime moment) -> QCoro::Task<QString> {
            try {
                // The call stands inside the try as well, so an error is caught whether it is
                // thrown at the call or at the await.
                auto setting = alarms->setAlarm(label, moment);
                const auto result = co_await setting;
                // Joins the pair of id and answer text with a bar, which the tests split again.
                co_return result.first + u'|' + result.second;
            } catch (const ToolError &error) {
                co_return error.message();
            }
        }(alarms.get(), label, moment));
    }

    TestClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    // A reference into the clock, so it must be declared after it.
    QDateTime &now = clock.at;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<DesktopAlarms> alarms;
};

} // namespace

TEST_F(DesktopAlarmsTest, SetRingsWithTheAlarmSoundAndCancelWithdraws)
{
    // 10:00 plus 3600 seconds gives the 11:00 seen in the answer and the body.
    const QString answer = set(QString(), now.addSecs(3600));
    const QString id = answer.section(u'|', 0, 0);
    EXPECT_EQ(answer.section(u'|', 1), QStringLiteral("闹钟已设置：12月15日 11:00（到点会弹出通知并响铃）"));
    ASSERT_EQ(center->pending().size(), 1);
    const NotificationRequest request = center->pending().first();
    EXPECT_EQ(request.identifier, QStringLiteral("alarm:") + id);
    // An empty label is replaced by a default title; a label of two blanks, set further down, is
    // kept as it is.
    EXPECT_EQ(request.title, QStringLiteral("岚朵闹钟"));
    EXPECT_EQ(request.body, QStringLiteral("11:00 到了"));
    EXPECT_EQ(request.sound, QStringLiteral("alarm-clock-elapsed"));
    EXPECT_TRUE(alarms->isAlarmActive(id, now));
    // Past its moment the entry stays but is no longer active.
    EXPECT_FALSE(alarms->isAlarmActive(id, now.addSecs(7200)));

    set(QStringLiteral("  "), now.addSecs(60));
    EXPECT_EQ(center->pending().last().title, QStringLiteral("  "));

    alarms->cancelAlarm(id);
    EXPECT_EQ(center->pending().size(), 1);
    EXPECT_FALSE(alarms->isAlarmActive(id, now));
    // Cancelling an id that was not set changes nothing.
    alarms->cancelAlarm(QStringLiteral("UNKNOWN"));
    EXPECT_EQ(center->pending().size(), 1);
}

TEST_F(DesktopAlarmsTest, WithoutTheNotificationServiceNothingIsSet)
{
    desktop->present = false;
    // A change of the service shows up only after a refresh.
    QCoro::waitFor(alarms->refreshNotificationPermission());
    EXPECT_FALSE(DesktopAlarms::notificationsGranted());
    EXPECT_TRUE(set(QStringLiteral("起床"), now.addSecs(60)).startsWith(QStringLiteral("没有通知权限")));
    EXPECT_TRUE(center->pending().isEmpty());
    // The refusal comes before anything is stored, so no list entry is left without a
    // notification.
    EXPECT_FALSE(appDefaults().contains(QStringLiteral("mac.alarms")));
    desktop->present = true;
    QCoro::waitFor(alarms->refreshNotificationPermission());
    // The granted state is read through a static method and belongs to no single object; the
    // second refresh brings it back to true.
    EXPECT_TRUE(DesktopAlarms::notificationsGranted());
}

TEST_F(DesktopAlarmsTest, ADamagedListReadsAsEmptyAndOldAlarmsMoveOnce)
{
    // Well-formed JSON whose moment is a text and not a number.
    appDefaults().setValue(QStringLiteral("mac.alarms"), QStringLiteral("{\"X\":\"soon\"}"));
    EXPECT_FALSE(alarms->isAlarmActive(QStringLiteral("X"), now));

    const QString path = env.path("alarms.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One alarm lies a minute in the past and one ten minutes ahead, both as milliseconds since
    // 1970.
    file.write(QStringLiteral(R"([{"id":"past","moment":%1,"label":"早"},{"id":"next","moment":%2,"label":"吃药"}])")
                   .arg(now.addSecs(-60).toMSecsSinceEpoch())
                   .arg(now.addSecs(600).toMSecsSinceEpoch())
                   .toUtf8());
    // Closed before the move, so that the whole text is on disk when it is read.
    file.close();
    alarms->adoptAlarmList(path, now);
    // The past alarm is dropped. The other is scheduled with its id in capitals, "next" becoming
    // "NEXT".
    ASSERT_EQ(center->pending().size(), 1);
    EXPECT_EQ(center->pending().first().identifier, QStringLiteral("alarm:NEXT"));
    EXPECT_EQ(center->pending().first().title, QStringLiteral("吃药"));
    EXPECT_TRUE(alarms->isAlarmActive(QStringLiteral("NEXT"), now));
    // The old file is removed after the move, so it cannot be adopted a second time.
    EXPECT_FALSE(QFile::exists(path));
}
