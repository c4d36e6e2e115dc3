/*
 * Exercises RecordCardActions, which brings chat cards up to date with the stored records and
 * carries out their buttons. The fixture replaces alarms, dialling and the calendar with hooks
 * that log calls or answer from flags, so a test can read back what was requested. Tests insert
 * records, save the store, then call refresh() for a card's present state or run() for a button.
 * The outcome of run() is either a card to show or a message saying why nothing was done.
 */
#include "RecordFixture.h"

#include "AssetRecord.h"
#include "Document.h"
#include "Person.h"
#include "RecordCardActions.h"
#include "Reminder.h"

#include <QCoroTask>
#include <QEventLoop>

#include <gtest/gtest.h>

namespace {

using chatcard::CardAction;

// Holds the object under test together with the logs and flags its hooks use. The hooks capture
// this and read the flags when called, so a test can change pending or calendarOpens halfway
// through.
class CardActionsTest : public RecordTest
{
protected:
    CardActionsTest()
    {
        RecordCardActions::Deps hooks;
        // Passed as a pointer, so a test may choose the user's own person after the actions object
        // has been built.
        hooks.selfPerson = &selfPerson;
        hooks.clock = &testClock;
        // A coroutine that finishes without suspending. It logs the time and label and returns a
        // fixed id, which the tests expect to find in the card's ref.
        hooks.setAlarm = [this](QDateTime at, QString label) -> QCoro::Task<QString> {
            alarms << qMakePair(at, label);
            co_return QStringLiteral("8d3670ea-21b1-8297-8d18-1c79f9833e87");
        };
        hooks.cancelAlarm = [this](const QString &id) { cancelled << id; };
        hooks.alarmPending = [this](const QString &) { return pending; };
        hooks.openAddress = [this](const QUrl &url) {
            dialled << url.toString();
            return true;
        };
        hooks.openCalendar = [this](const QDateTime &) { return calendarOpens; };
        actions = std::make_unique<RecordCardActions>(*store, std::move(hooks));
    }
    // Runs a button's coroutine to its end and returns the outcome as if the call were
    // synchronous. The card is passed on by value, so the coroutine frame has its own copy.
    CardActionOutcome run(const ChatCard &card, CardAction action)
    {
        std::optional<CardActionOutcome> outcome;
        QEventLoop loop;
        // The lambda captures nothing and takes all it needs as parameters: the closure is a
        // temporary that is gone after this statement, while parameters live in the coroutine
        // frame until it finishes.
        [](RecordCardActions *actions, ChatCard card, CardAction action, std::optional<CardActionOutcome> *out,
           QEventLoop *loop) -> QCoro::Task<void> {
            auto running = actions->run(card, action);
            *out = co_await running;
            loop->quit();
        }(actions.get(), card, action, &outcome, &loop);
        // When the action completes without suspending, quit() has already been called and has no
        // effect on a loop that is not running yet. Entering exec() then would wait forever, so
        // the loop is started only while the outcome is still missing.
        if (!outcome)
            loop.exec();
        return *outcome;
    }
    // Builds a bare card from a type and an optional record id. Without an id the card points at
    // no record, which refresh() has to cope with.
    static ChatCard card(const char *type, std::optional<qint64> id = std::nullopt)
    {
        ChatCard out;
        out.type = QString::fromLatin1(type);
        out.id = id;
        return out;
    }
    // Inserts a reminder without saving it. The time counts minutes from midnight, so 1055 is 17 ×
    // 60 + 35, or 17:35; leaving it out gives a reminder with no time of its own.
    std::shared_ptr<Reminder> reminder(qint64 id, const Day &day, std::optional<int> time = std::nullopt)
    {
        return insert(std::make_shared<Reminder>(id, QStringLiteral("交房租"), QString(), day.dayNumber(),
                                                 QStringLiteral("NONE"), false, time, clock));
    }
    // Follows the fixture clock at the moment of the call, so moving the clock moves this day too.
    Day today() const { return Day::fromLocal(clock); }

    std::unique_ptr<RecordCardActions> actions;
    QList<QPair<QDateTime, QString>> alarms;
    QStringList cancelled;
    QStringList dialled;
    bool pending = true;
    bool calendarOpens = true;
};

TEST_F(CardActionsTest, RefreshFollowsTheRecords)
{
    reminder(1, today());
    reminder(2, today().adding(3), 1055)->setDone(true);
    auto mother = insert(std::make_shared<Person>(5, QStringLiteral("阿甲"), QStringLiteral("妈妈"), std::nullopt,
                                                  std::nullopt, std::nullopt, QString(), QString(), clock, QString(),
                                                  QString(), QString(), QString(), false, QString()));
    insert(std::make_shared<Person>(6, QStringLiteral("我"), QString(), std::nullopt, std::nullopt, std::nullopt,
                                    QString(), QString(), clock, QString(), QString(), QString(), QString(), false,
                                    QString()));
    insert(std::make_shared<Document>(1, QStringLiteral("passport"), QString(), QStringLiteral("E12345678"), QString(),
                                      std::nullopt, std::nullopt, QString(), std::nullopt, clock, clock, 5));
    insert(std::make_shared<Document>(2, QStringLiteral("passport"), QString(), QString(), QString(), std::nullopt,
                                      std::nullopt, QString(), std::nullopt, clock, clock, 6));
    insert(std::make_shared<AssetRecord>(9, QStringLiteral("邮箱")));
    insert(std::make_shared<AssetFieldRecord>(1, 9, QStringLiteral("账号"), QStringLiteral("me@example.org"),
                                              QStringLiteral("email")));
    auto password = insert(std::make_shared<AssetFieldRecord>(2, 9, QStringLiteral("密码"), QString(),
                                                              QStringLiteral("password")));
    ASSERT_TRUE(store->save());
    // Document 1 belongs to person 5 and document 2 to person 6. Making 6 the user's own person
    // means that only the first card should name an owner.
    selfPerson.person = 6;

    ChatCard first = actions->refresh(card("reminder", 1));
    // The reminder has no stored time, so the card shows 09:00.
    EXPECT_EQ(first.time, QStringLiteral("09:00"));
    EXPECT_EQ(first.state, QStringLiteral("active"));
    ChatCard second = actions->refresh(card("reminder", 2));
    EXPECT_EQ(second.time, QStringLiteral("17:35"));
    EXPECT_EQ(second.state, QStringLiteral("done"));
    // A card without an id and a card whose record is not in the store both end up as deleted.
    EXPECT_EQ(actions->refresh(card("reminder")).state, QStringLiteral("deleted"));
    EXPECT_EQ(actions->refresh(card("expense", 4)).state, QStringLiteral("deleted"));

    const ChatCard relative = actions->refresh(card("document", 1));
    EXPECT_TRUE(relative.owner && relative.owner->contains(QStringLiteral("阿甲")));
    EXPECT_TRUE(relative.masked.has_value());
    EXPECT_FALSE(actions->refresh(card("document", 2)).owner.has_value());
    EXPECT_EQ(actions->refresh(card("person", 5)).title, mother->name());

    ChatCard account = actions->refresh(card("account", 9));
    EXPECT_EQ(account.title, QStringLiteral("邮箱"));
    EXPECT_EQ(account.note, QStringLiteral("me@example.org"));
    // On an account card hasImage tells whether a password value is stored. The password field
    // exists here but is empty, so the flag is false until a value is set and saved below.
    EXPECT_FALSE(account.hasImage);
    password->setValue(QStringLiteral("pp1:sealed"));
    ASSERT_TRUE(store->save());
    EXPECT_TRUE(actions->refresh(card("account", 9)).hasImage);
    EXPECT_EQ(actions->refresh(card("account")).state, QStringLiteral("deleted"));

    ChatCard alarm = card("alarm");
    alarm.ref = QStringLiteral("8d3670ea-21b1-8297-8d18-1c79f9833e87");
    EXPECT_EQ(actions->refresh(alarm).state, QStringLiteral("active"));
    pending = false;
    EXPECT_EQ(actions->refresh(alarm).state, QStringLiteral("off"));
    // A type with no record behind it comes back unchanged, even though the card carries an id.
    const ChatCard other = card("weather", 3);
    EXPECT_EQ(actions->refresh(other), other);

    const auto secret = actions->documentSecret(card("document", 1));
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->first, QStringLiteral("E12345678"));
    EXPECT_FALSE(actions->documentSecret(card("person", 5)));
}

TEST_F(CardActionsTest, ReminderButtons)
{
    reminder(1, today().adding(-2));
    reminder(2, today().adding(7));
    reminder(3, today());
    ASSERT_TRUE(store->save());
    const struct
    {
        qint64 id;
        Day expected;
    } postponed[] = {{1, today().adding(1)}, {2, today().adding(8)}};
    // Postponing moves a reminder to the day after its own day or after today, whichever is later.
    // The one two days overdue goes to tomorrow rather than yesterday, and the one due in 7 days
    // goes to day 8.
    for (const auto &p : postponed) {
        const auto outcome = run(card("reminder", p.id), CardAction::postpone);
        ASSERT_TRUE(std::holds_alternative<ChatCard>(outcome));
        EXPECT_EQ(store->reminder(p.id)->day(), p.expected);
        EXPECT_EQ(std::get<ChatCard>(outcome).date,
                  QString::asprintf("%04d-%02d-%02d", int(p.expected.year), p.expected.month, p.expected.day));
    }
    EXPECT_EQ(std::get<ChatCard>(run(card("reminder", 3), CardAction::complete)).state, QStringLiteral("done"));
    EXPECT_TRUE(store->reminder(3)->done());
    EXPECT_EQ(std::get<QString>(run(card("reminder", 99), CardAction::complete)), QStringLiteral("这条提醒已经不存在了"));
    EXPECT_EQ(std::get<QString>(run(card("expense", 99), CardAction::delete_)), QStringLiteral("这笔账已经不存在了"));
    // The reminders above were inserted with ids picked by hand, whereas addReminder() is given
    // none, so the sequences are raised before it runs.
    store->raiseSequences();
    EXPECT_TRUE(actions->addReminder(QStringLiteral("买菜"), today()));
}

TEST_F(CardActionsTest, DeleteOnPeopleDocumentsAndAccountsDeletesNothing)
{
    insert(std::make_shared<Person>(5, QStringLiteral("阿甲"), QString(), std::nullopt, std::nullopt, std::nullopt,
                                    QString(), QString(), clock, QString(), QString(), QString(), QString(), false,
                                    QString()));
    insert(std::make_shared<Document>(1, QStringLiteral("passport"), QString(), QString(), QString(), std::nullopt,
                                      std::nullopt, QString(), std::nullopt, clock, clock, 5));
    insert(std::make_shared<AssetRecord>(9, QStringLiteral("邮箱")));
    ASSERT_TRUE(store->save());
    // Delete on these three types hands back the card exactly as shown, and the lookups after the
    // loop confirm that the records are still stored.
    for (const auto &[type, id] : {std::pair{"person", 5}, std::pair{"document", 1}, std::pair{"account", 9}}) {
        const ChatCard shown = card(type, id);
        EXPECT_EQ(std::get<ChatCard>(run(shown, CardAction::delete_)), shown) << type;
    }
    EXPECT_TRUE(store->person(5));
    EXPECT_TRUE(store->document(1));
    EXPECT_TRUE(store->first<AssetRecord>(AssetRecord::q(AssetRecord::f_id) == 9));
}

TEST_F(CardActionsTest, AlarmButtons)
{
    clock = QDateTime(QDate(2025, 3, 10), QTime(8, 0));
    ChatCard alarm = card("alarm");
    alarm.title = QStringLiteral("闹钟");
    alarm.time = QStringLiteral("07:30");
    ChatCard on = std::get<ChatCard>(run(alarm, CardAction::turnOn));
    ASSERT_EQ(alarms.size(), 1);
    // At 08:00 on the 10th, 07:30 has already passed, so the alarm is set for the 11th and the
    // card takes over that date.
    EXPECT_EQ(alarms.first().first, QDateTime(QDate(2025, 3, 11), QTime(7, 30)));
    // The title 闹钟 just means alarm, so it is not passed on as a label; a title of the user's own
    // is, as with 吃药 below.
    EXPECT_TRUE(alarms.first().second.isEmpty());
    EXPECT_EQ(on.date, QStringLiteral("2025-03-11"));
    EXPECT_EQ(on.state, QStringLiteral("active"));
    EXPECT_EQ(on.ref, QStringLiteral("8d3670ea-21b1-8297-8d18-1c79f9833e87"));

    // A date last week with the time still ahead today rings today.
    alarm.title = QStringLiteral("吃药");
    alarm.time = QStringLiteral("09:15");
    alarm.date = QStringLiteral("2025-03-03");
    EXPECT_EQ(std::get<ChatCard>(run(alarm, CardAction::turnOn)).date, QStringLiteral("2025-03-10"));
    EXPECT_EQ(alarms.last().second, QStringLiteral("吃药"));

    alarm.time = QStringLiteral("不知道");
    EXPECT_EQ(std::get<QString>(run(alarm, CardAction::turnOn)), QStringLiteral("闹钟时间无效"));

    ChatCard noRef = card("alarm");
    // With no ref there is no alarm to cancel: the card still turns off, but the cancel hook is
    // not called.
    EXPECT_EQ(std::get<ChatCard>(run(noRef, CardAction::turnOff)).state, QStringLiteral("off"));
    EXPECT_TRUE(cancelled.isEmpty());
    // Delete on an alarm card acts like turning it off: the alarm is cancelled by its ref and the
    // card comes back with state off.
    EXPECT_EQ(std::get<ChatCard>(run(on, CardAction::delete_)).state, QStringLiteral("off"));
    EXPECT_EQ(cancelled, QStringList{*on.ref});
}

TEST_F(CardActionsTest, DialAndCalendar)
{
    const struct
    {
        const char *number;
        const char *address;
    } numbers[] = {
        {"(010) 123-45 67", "tel:0101234567"},
        {"+86 １３８ 0000", "tel:+861380000"},
        {"138+1", "tel:1381"},
        {"½Ⅻ五", nullptr},
        {"+", nullptr},
        {"", nullptr},
    };
    for (const auto &n : numbers) {
        const auto address = RecordCardActions::dialAddress(QString::fromUtf8(n.number));
        if (n.address)
            EXPECT_EQ(address.value_or(QUrl()).toString(), QString::fromLatin1(n.address)) << n.number;
        else
            EXPECT_FALSE(address) << n.number;
    }
    ChatCard call = card("call");
    call.ref = QStringLiteral("五五五");
    EXPECT_EQ(std::get<QString>(run(call, CardAction::dial)), QStringLiteral("这台设备不能打电话"));
    call.ref = QStringLiteral("110");
    EXPECT_EQ(std::get<ChatCard>(run(call, CardAction::dial)), call);
    // A single entry shows that the earlier attempt, whose ref had no digits, did not reach the
    // dialling hook.
    EXPECT_EQ(dialled, QStringList{QStringLiteral("tel:110")});

    ChatCard event = card("calendar");
    // The calendar hook would succeed at this point, so the message comes from the missing start
    // time alone.
    EXPECT_EQ(std::get<QString>(run(event, CardAction::open)), QStringLiteral("缺少日程时间"));
    event.startMillis = 1741600000000;
    calendarOpens = false;
    EXPECT_EQ(std::get<QString>(run(event, CardAction::open)), QStringLiteral("无法打开日历"));
    calendarOpens = true;
    EXPECT_EQ(std::get<ChatCard>(run(event, CardAction::open)), event);
}

} // namespace
