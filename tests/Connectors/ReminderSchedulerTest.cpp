/*
 * Checks what a scheduler pass makes of reminders, goal steps and plan notices at a given time. A
 * pass first clears its earlier requests from the center, then schedules moments still to come and
 * files passed ones in the inbox, with a notice at once where none was shown before. Store,
 * center, notifier and scheduler are real, while the desktop and the clock belong to the test.
 * Later tests repeat this over a store file, where reading happens on a worker, and the last one
 * checks plan() alone.
 */
#include "TestClock.h"
#include "ReminderScheduler.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "FakeDesktop.h"
#include "Goal.h"
#include "GoalStep.h"
#include "InboxItem.h"
#include "Notifier.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QThread>

#include <QCoro/QCoroTask>

namespace {

// For dates that exist: the result of Day::make is dereferenced without a check.
Day day(qint64 y, int m, int d)
{
    return *Day::make(y, m, d);
}

// Keeps the order of the list, so the comparisons also check how the center sorts its notices.
QStringList identifiers(const QList<NotificationRequest> &requests)
{
    QStringList out;
    for (const auto &r : requests)
        out << r.identifier;
    return out;
}

} // namespace

class ReminderSchedulerTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        openCenter();
    }
    void openCenter()
    {
        // Taken down from the top: the scheduler was built on the notifier, and the notifier on
        // the center. A test that replaces the store has to call this again, because the scheduler
        // was built on the old one.
        scheduler.reset();
        notifier.reset();
        center.reset(); // as at a restart: the last one has written its file before the next reads it
        center = std::make_unique<NotificationCenter>(env.path(QStringLiteral("notifications.json")), desktop, clock);
        notifier = std::make_unique<Notifier>(*center, appDefaults());
        scheduler = std::make_unique<ReminderScheduler>(*store, *notifier, SelfPerson::none(),
                                                        [this](DataStore &reader, const Day &day) {
                                                            // Looked up in each pass, so a test can set
                                                            // planNotices after the scheduler has been built;
                                                            // while it is unset there are no plan notices.
                                                            return planNotices ? planNotices(reader, day)
                                                                               : QList<ReminderScheduler::PlanNotice>();
                                                        });
    }
    void pass() { QCoro::waitFor(scheduler->reschedule(now)); }
    // What the plans' notices are in the passes from now on.
    ReminderScheduler::PlanNotices planNotices;
    // Saves at once, so the next pass finds the reminder. Without a minute it is untimed and falls
    // due at 09:00.
    void reminder(qint64 id, const Day &on, std::optional<int> minute, const QString &repeat = u"NONE"_qs)
    {
        store->context().insert(std::make_shared<Reminder>(id, QStringLiteral("提醒%1").arg(id), QString(),
                                                           on.dayNumber(), repeat, false, minute, now));
        store->save();
    }
    QList<std::shared_ptr<InboxItem>> inbox() { return store->all<InboxItem>(); }

    TestClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))}; // local time
    QDateTime &now = clock.at;
    // Stays at the 15th whatever a test does to now.
    const Day today = day(2026, 12, 15);
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    // The order from here on matters at the end of a test: members are destroyed from the last to
    // the first, so the scheduler goes before the notifier, the center and the store it was built
    // on.
    std::unique_ptr<DataStore> store;
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<ReminderScheduler> scheduler;
};

TEST_F(ReminderSchedulerTest, TimedRemindersAroundTheCurrentMinute)
{
    reminder(1, today, 9 * 60);                         // gone by, once: nothing
    reminder(2, today, 9 * 60, u"MONTHLY"_qs);          // gone by, monthly: next month
    reminder(3, today, 10 * 60);                        // this very minute: caught up
    reminder(4, today.adding(1), 8 * 60 + 30);          // tomorrow
    NotificationRequest stale;
    // Has the plan prefix but no reminder behind it, so the pass has to withdraw it.
    stale.identifier = QStringLiteral("plan:rem:9:2026-12-20");
    stale.at = now.addDays(5);
    center->add(stale);
    pass();

    // Sorted by time, not by reminder number: 16 December comes before 15 January.
    EXPECT_EQ(identifiers(center->pending()),
              (QStringList{"plan:rem:4:2026-12-16:08:30", "plan:rem:2:2027-01-15:09:00"}));
    ASSERT_EQ(inbox().size(), 1);
    const auto item = inbox().first();
    // The same key runs through everything: the item carries it bare, a scheduled request puts
    // plan: before it, and a notice shown at once also has :now at the end.
    EXPECT_EQ(item->dedupeKey(), u"rem:3:2026-12-15:10:00");
    EXPECT_EQ(item->prompt(), u"提醒：提醒3。帮我处理一下这件事。");
    ASSERT_EQ(center->delivered().size(), 1);
    EXPECT_EQ(center->delivered().first().identifier, u"plan:rem:3:2026-12-15:10:00:now");
    EXPECT_EQ(center->delivered().first().inboxId, item->id());
    EXPECT_EQ(center->delivered().first().body, u"10:00 的提醒");

    // The next pass finds the item and does nothing more, also once it is read.
    item->setRead(true);
    store->save();
    pass();
    EXPECT_EQ(inbox().size(), 1);
    EXPECT_EQ(center->delivered().size(), 1);
}

TEST_F(ReminderSchedulerTest, AMomentThatPassedWhileAsleepIsShownOnceAndFiled)
{
    reminder(1, today, 11 * 60);
    pass();
    EXPECT_EQ(identifiers(center->pending()), QStringList{"plan:rem:1:2026-12-15:11:00"});

    // Asleep through 11:00; the first pass after the wake runs before the center's timer.
    now = now.addSecs(2 * 3600);
    pass();
    // Delivered, not withdrawn; the minute has gone by, so no catch-up repeats it.
    EXPECT_EQ(identifiers(center->delivered()), QStringList{"plan:rem:1:2026-12-15:11:00"});
    EXPECT_TRUE(center->pending().isEmpty());
    pass();
    EXPECT_EQ(center->delivered().size(), 1);
}

TEST_F(ReminderSchedulerTest, AMomentThatPassedWhileClosedIsShownAtTheNextStart)
{
    reminder(1, today, 11 * 60);
    pass();
    now = now.addSecs(2 * 3600);
    openCenter();
    // The new center delivers the overdue request here, before any pass runs; the pass after it
    // must then leave the moment alone.
    QCoreApplication::processEvents();
    EXPECT_EQ(identifiers(center->delivered()), QStringList{"plan:rem:1:2026-12-15:11:00"});
    pass();
    EXPECT_EQ(center->delivered().size(), 1); // no second notice
}

TEST_F(ReminderSchedulerTest, OnlyTheEarliestFiftySixAreScheduled)
{
    for (int i = 0; i < 60; ++i)
        reminder(i + 1, today.adding(1 + i / 10), 8 * 60 + i % 10);
    pass();
    const auto pending = center->pending();
    ASSERT_EQ(pending.size(), ReminderScheduler::kScheduleCap);
    EXPECT_EQ(pending.last().identifier, u"plan:rem:56:2026-12-21:08:05");
    // Keys are stored for scheduled requests only; the four left out have none.
    EXPECT_EQ(notifier->keys().all().size(), ReminderScheduler::kScheduleCap);
}

TEST_F(ReminderSchedulerTest, GoalStepsWithinSixtyDays)
{
    store->context().insert(std::make_shared<Goal>(1, QStringLiteral("跑马拉松"), QString(), QStringLiteral("active"),
                                                   std::nullopt, now));
    store->context().insert(std::make_shared<GoalStep>(1, 1, 0, QStringLiteral("跑 10 公里"), QString(),
                                                       today.adding(60), false));
    // One day past the limit of sixty, so it is left out, while the step above, exactly sixty days
    // ahead, is kept. From 15 December sixty days lead to 13 February.
    store->context().insert(std::make_shared<GoalStep>(2, 1, 1, QStringLiteral("跑 20 公里"), QString(),
                                                       today.adding(61), false));
    // Due yesterday: an overdue step is neither scheduled nor filed, which the empty inbox below
    // confirms.
    store->context().insert(std::make_shared<GoalStep>(3, 1, 2, QStringLiteral("买鞋"), QString(),
                                                       today.adding(-1), false));
    store->save();
    pass();
    ASSERT_EQ(center->pending().size(), 1);
    const auto request = center->pending().first();
    EXPECT_EQ(request.identifier, u"plan:goal:1:2027-02-13");
    EXPECT_EQ(request.title, u"目标步骤今天到期");
    // A step has no time of its own and is announced at minute 540, which is 09:00.
    EXPECT_EQ(request.at, Day(day(2027, 2, 13)).localDate(540));
    EXPECT_EQ(request.prompt, u"我的目标步骤到期了：跑马拉松：跑 10 公里。帮我看看怎么推进，完成了的话帮我勾掉。");
    EXPECT_TRUE(inbox().isEmpty());
}

TEST_F(ReminderSchedulerTest, PlanNoticesFifteenDaysAheadWait)
{
    planNotices = [this](DataStore &, const Day &) {
        auto notice = [&](int days) {
            return ReminderScheduler::PlanNotice{
                Trigger{QStringLiteral("plan:p:%1").arg(days), today.adding(days), u"还款"_qs, u""_qs, u"plan"_qs, 1},
                QStringLiteral("还款 %1").arg(days)};
        };
        // Fourteen days ahead is still scheduled and fifteen is not. The later one comes first, so
        // the test does not depend on the order given.
        return QList<ReminderScheduler::PlanNotice>{notice(15), notice(14)};
    };
    pass();
    ASSERT_EQ(center->pending().size(), 1);
    // The trigger's own key already starts with plan:, and the scheduler's prefix comes on top of
    // it.
    EXPECT_EQ(center->pending().first().identifier, u"plan:plan:p:14");
    EXPECT_EQ(center->pending().first().prompt, u"还款 14");
}

TEST_F(ReminderSchedulerTest, DocumentLabels)
{
    const QList<DocInfo> docs = {
        {.id = 1, .type = u"passport"_qs, .name = u"护照"_qs},
        {.id = 2, .type = u"passport"_qs, .name = u"护照"_qs, .ownerName = u"张丽"_qs, .ownerRelation = u"父母"_qs},
        {.id = 3, .type = u"passport"_qs, .name = u"护照"_qs, .ownerName = u"张丽"_qs, .ownerRelation = u"妈妈"_qs},
        {.id = 4, .type = u"passport"_qs, .name = u"护照"_qs, .unassigned = true},
        {.id = 5, .type = u"passport"_qs, .name = u"护照"_qs, .ownerName = u"小%@"_qs},
    };
    // Without an owner the document is the user's own. The relation is used where it names one
    // person, as 妈妈 does; 父母 gives way to the owner's name. An unassigned document gets its bare
    // name, and the %@ in a name has to come through unchanged.
    const auto labels = ReminderScheduler::documentLabels(docs, u"zh"_qs);
    EXPECT_EQ(labels.value(1), u"我的护照");
    EXPECT_EQ(labels.value(2), u"张丽的护照");
    EXPECT_EQ(labels.value(3), u"妈妈的护照");
    EXPECT_EQ(labels.value(4), u"护照");
    EXPECT_EQ(labels.value(5), u"小%@的护照");
}

TEST_F(ReminderSchedulerTest, UntimedMomentsOfTodayAreCaughtUpOnce)
{
    // Scheduled for 09:00 by an earlier pass and shown at 09:00: an inbox item, no second notice.
    now = QDateTime(QDate(2026, 12, 15), QTime(8, 0));
    reminder(1, today, std::nullopt);
    pass();
    EXPECT_EQ(identifiers(center->pending()), QStringList{"plan:rem:1:2026-12-15"});
    now = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    // Shows the 09:00 notice as the timer would, so the pass at 10:00 finds its key fired and
    // files the item without a notice.
    center->deliverDue();
    now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    pass();
    EXPECT_EQ(identifiers(center->delivered()), QStringList{"plan:rem:1:2026-12-15"});
    ASSERT_EQ(inbox().size(), 1);

    // Added at 10:00 for today, never scheduled: an inbox item and a notice now that carries it.
    reminder(2, today, std::nullopt);
    pass();
    ASSERT_EQ(inbox().size(), 2);
    const auto item = store->first<InboxItem>(InboxItem::q(InboxItem::f_dedupeKey) == u"rem:2:2026-12-15"_qs);
    ASSERT_TRUE(item);
    // The newest delivered notice comes first.
    EXPECT_EQ(center->delivered().first().identifier, u"plan:rem:2:2026-12-15:now");
    EXPECT_EQ(center->delivered().first().inboxId, item->id());
}

// Over a store file a pass reads on a worker of its own and plans and files there what it does
// over memory, each passed moment once; a save made while it reads reaches the pass after it.
TEST_F(ReminderSchedulerTest, APassOverAFileReadsOnAWorkerAndMissesNoSaveMadeMeanwhile)
{
    QString error;
    store = DataStore::open(env.path(QStringLiteral("Ondrava.store")), &error);
    ASSERT_TRUE(store) << error.toStdString();
    // Builds the scheduler again, over the store file this time.
    openCenter();
    const QThread *readOn = nullptr;
    const DataStore *readFrom = nullptr;
    planNotices = [&](DataStore &reader, const Day &) {
        // Written on the worker and read after pass() has returned. Both pointers are only
        // compared, as the reader may be gone by then.
        readOn = QThread::currentThread();
        readFrom = &reader;
        return QList<ReminderScheduler::PlanNotice>{};
    };
    reminder(1, today, 11 * 60);
    reminder(2, today, std::nullopt); // its 09:00 has passed: filed and shown now
    pass();
    EXPECT_NE(readOn, QThread::currentThread());
    // The worker reads through a DataStore of its own, not through the one the test holds.
    EXPECT_NE(readFrom, store.get());
    EXPECT_EQ(identifiers(center->pending()), QStringList{"plan:rem:1:2026-12-15:11:00"});
    EXPECT_EQ(identifiers(center->delivered()), QStringList{"plan:rem:2:2026-12-15:now"});
    ASSERT_EQ(inbox().size(), 1);
    pass();
    EXPECT_EQ(inbox().size(), 1);
    EXPECT_EQ(center->delivered().size(), 1);

    // From here on a save starts a pass by itself.
    scheduler->followSaves(clock);
    // A QCoro task starts running when it is called, so the pass is already under way when the
    // next line saves reminder 3.
    auto reading = scheduler->reschedule(now);
    reminder(3, today, 12 * 60);
    QCoro::waitFor(std::move(reading));
    // The pass that was reading may have missed the reminder; the one that follows the save comes
    // through the event loop, so the test waits for it.
    ASSERT_EVENTUALLY(identifiers(center->pending()).contains(u"plan:rem:3:2026-12-15:12:00"_qs));
    EXPECT_EQ(center->pending().size(), 2);
}

// Hundreds of moments passed are filed once each, in one save, also the one whose item the store
// came to hold while the pass ran.
TEST_F(ReminderSchedulerTest, ACatchUpOfHundredsFilesEachMomentOnceInOneSave)
{
    QString error;
    store = DataStore::open(env.path(QStringLiteral("Ondrava.store")), &error);
    ASSERT_TRUE(store) << error.toStdString();
    openCenter();
    const int count = 1200;
    // Inserted directly and saved once below, because reminder() would save 1200 times. All are
    // untimed, and at 10:00 their 09:00 has passed.
    for (int id = 1; id <= count; ++id)
        store->context().insert(std::make_shared<Reminder>(id, QStringLiteral("提醒%1").arg(id), QString(),
                                                           today.dayNumber(), u"NONE"_qs, false, std::nullopt, now));
    ASSERT_TRUE(store->save());
    int saves = 0;
    QObject::connect(store.get(), &DataStore::didSave, [&](const QSet<QString> &models) {
        // Counts only the saves that touch inbox items.
        saves += models.contains(InboxItem::staticSchema().typeName);
    });

    auto reading = scheduler->reschedule(now);
    // Filed meanwhile (another device's pull, say).
    store->context().insert(std::make_shared<InboxItem>(nextRecordNumber<InboxItem>(), u"rem:700:2026-12-15"_qs,
                                                        u"reminder"_qs, u"提醒700"_qs, QString(), 700, QString(), false,
                                                        false, now));
    ASSERT_TRUE(store->save());
    // The save just made also held an inbox item and must not be counted.
    saves = 0;
    QCoro::waitFor(std::move(reading));
    EXPECT_EQ(saves, 1);
    QSet<QString> keys;
    for (const auto &item : inbox())
        keys.insert(item->dedupeKey());
    // The pass adds 1199 items to the one filed by the test; as many different keys show that none
    // was filed twice.
    EXPECT_EQ(inbox().size(), count);
    EXPECT_EQ(keys.size(), count);
    // Each is in the inbox; the desktop shows the latest three and one line for the others.
    ASSERT_EQ(desktop->titles.size(), 4);
    // Of 1200 moments, the one filed meanwhile gets no notice and three are shown, so the summary
    // counts 1196.
    EXPECT_EQ(desktop->titles.last(), localizedCount(QStringLiteral("另有 %n 条提醒，已放入消息"), count - 4));
}

TEST(ReminderSchedulerPlan, MomentsAroundNowAndAroundMidnightFallOnTheRightSide)
{
    const QDateTime now(QDate(2026, 6, 15), QTime(10, 0), Qt::LocalTime);
    const Day today = Day::fromLocal(now);
    struct Case
    {
        int dayOffset;
        int minute;
        bool caughtUp;
    };
    // Minute 600 is 10:00, the current minute, and is still caught up, while 601 is the first to
    // be scheduled. On either side of midnight, 23:59 yesterday is caught up and 00:00 tomorrow is
    // scheduled. The outer cases show that plan() itself sets no limit at 30 days back or 400
    // ahead.
    const QList<Case> cases = {{-30, 540, true}, {-1, 1439, true}, {0, 0, true},    {0, 599, true},
                               {0, 600, true},   {0, 601, false},  {1, 0, false},   {400, 540, false}};
    QList<ReminderScheduler::TimedTrigger> triggers;
    for (const Case &c : cases) {
        const Day date = today.adding(c.dayOffset);
        triggers << ReminderScheduler::TimedTrigger{
            Trigger{QStringLiteral("k%1:%2").arg(c.dayOffset).arg(c.minute), date, {}, {}, u"reminder"_qs, 1}, c.minute};
    }
    const auto steps = ReminderScheduler::plan(triggers, now, today, {});
    // One step for each trigger, which the loop below needs, as it reads both lists with the same
    // index.
    ASSERT_EQ(steps.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        if (c.caughtUp) {
            EXPECT_TRUE(std::holds_alternative<ReminderScheduler::CatchUp>(steps.at(i))) << c.dayOffset << ' ' << c.minute;
            continue;
        }
        const auto *schedule = std::get_if<ReminderScheduler::Schedule>(&steps.at(i));
        ASSERT_TRUE(schedule) << c.dayOffset << ' ' << c.minute;
        EXPECT_EQ(schedule->fireDate, today.adding(c.dayOffset).localDate(c.minute));
        EXPECT_GT(schedule->fireDate, now);
    }
}
