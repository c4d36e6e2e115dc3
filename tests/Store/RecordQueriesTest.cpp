/*
 * Checks DataStore's record queries and its profile and plan writes against an in-memory store.
 * The fixture builds a new store for each test, so ids can start again from 1. Tests put records
 * straight into the store's context, run a query and compare the ids as an ordered list, so a
 * wrong filter and a wrong order both fail. Only the plan test calls save() itself; the others
 * query right after inserting.
 */
#include "DataStore.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Lies months before the Day used below, so a day query that filtered by this instant instead of
// the record's own day would find nothing.
const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

class RecordQueriesTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory({.autosaveDelayMs = 0});
    }
    template<typename T>
    void add(std::shared_ptr<T> record)
    {
        store->context().insert(record);
    }
    // Keeps the order of the records, so comparing the result with a QList checks the sorting as
    // well as the selection.
    template<typename T>
    static QList<qint64> ids(const QList<std::shared_ptr<T>> &records)
    {
        QList<qint64> out;
        for (const auto &r : records)
            out << r->id();
        return out;
    }
    std::unique_ptr<DataStore> store;
};

} // namespace

TEST_F(RecordQueriesTest, DayQueriesIncludeTheGivenDayInTheirOrder)
{
    // Expense 1 falls a day too early and drops out, while expense 2 on the day itself stays. The
    // later expense 3 comes first, so the order is newest first, and its negative amount does not
    // exclude it.
    const Day day{2024, 3, 5};
    add(std::make_shared<ExpenseRecord>(1, 10, QStringLiteral("餐饮"), QString(), day.adding(-1), kTime));
    add(std::make_shared<ExpenseRecord>(2, 20, QStringLiteral("餐饮"), QString(), day, kTime));
    add(std::make_shared<ExpenseRecord>(3, -5, QStringLiteral("收入"), QString(), day.adding(2), kTime));
    EXPECT_EQ(ids(store->expensesSince(day)), (QList<qint64>{3, 2}));

    // Moods run the other way, oldest first: 2 on the day, then 1 three days later. Mood 3 lies
    // before the day and is left out.
    add(std::make_shared<MoodRecord>(1, 3, QString(), day.adding(3), kTime));
    add(std::make_shared<MoodRecord>(2, 4, QString(), day, kTime));
    add(std::make_shared<MoodRecord>(3, 5, QString(), day.adding(-3), kTime));
    EXPECT_EQ(ids(store->moodsSince(day)), (QList<qint64>{2, 1}));

    // Dinner is inserted first with the lower id but stamped ten hours later, so the expected {2,
    // 1} rules out both insertion order and id order. Meal 3 belongs to the day before.
    add(std::make_shared<Meal>(1, QStringLiteral("晚饭"), 700, QStringLiteral("dinner"), std::nullopt, day,
                               kTime.addSecs(3600 * 10)));
    add(std::make_shared<Meal>(2, QStringLiteral("早饭"), 300, QStringLiteral("breakfast"), std::nullopt, day, kTime));
    add(std::make_shared<Meal>(3, QStringLiteral("昨天"), 300, QStringLiteral("lunch"), std::nullopt, day.adding(-1),
                               kTime));
    EXPECT_EQ(ids(store->mealsOn(day)), (QList<qint64>{2, 1}));

    // The offsets are 1, 2, 10, 4 and 5 days: the jump for i = 3 makes it the newest, so time
    // order differs from id order and a limit of 2 gives {3, 5}.
    for (int i = 1; i <= 5; ++i)
        add(std::make_shared<HealthRecord>(i, QStringLiteral("weight"), 60 + i, std::nullopt, QStringLiteral("kg"),
                                           QString(), kTime.addDays(i % 3 == 0 ? 10 : i)));
    EXPECT_EQ(ids(store->recentHealth(2)), (QList<qint64>{3, 5}));
    // A limit of 0 means no records, not an unlimited query.
    EXPECT_TRUE(store->recentHealth(0).isEmpty());
}

TEST_F(RecordQueriesTest, LookupsMatchExactly)
{
    add(std::make_shared<Person>(1, QStringLiteral("Mom"), QString(), std::nullopt, std::nullopt, std::nullopt,
                                 QString(), QString(), kTime, QString(), QString(), QString(), QString(), false,
                                 QString()));
    EXPECT_TRUE(store->personNamed(QStringLiteral("Mom")));
    // Neither letter case nor surrounding space is evened out when looking up a name.
    EXPECT_FALSE(store->personNamed(QStringLiteral("mom")));
    EXPECT_FALSE(store->personNamed(QStringLiteral(" Mom")));
    EXPECT_EQ(store->person(1), store->personNamed(QStringLiteral("Mom")));

    add(std::make_shared<Goal>(1, QStringLiteral("a"), QString(), QStringLiteral("active"), std::nullopt, kTime));
    add(std::make_shared<Goal>(2, QStringLiteral("b"), QString(), QStringLiteral("Active"), std::nullopt, kTime));
    add(std::make_shared<Goal>(3, QStringLiteral("c"), QString(), QStringLiteral("done"), std::nullopt, kTime));
    // The status is compared with its case, so "Active" counts as little as "done".
    EXPECT_EQ(ids(store->activeGoals()), QList<qint64>{1});

    add(std::make_shared<GoalStep>(1, 1, 2, QStringLiteral("三"), QString(), std::nullopt, false));
    add(std::make_shared<GoalStep>(2, 1, 0, QStringLiteral("一"), QString(), std::nullopt, false));
    add(std::make_shared<GoalStep>(3, 2, 1, QStringLiteral("别的"), QString(), std::nullopt, false));
    // The third argument gives the position within the goal: step 2 at 0 comes before step 1 at 2.
    // Step 3 belongs to goal 2 and must not appear.
    EXPECT_EQ(ids(store->goalSteps(1)), (QList<qint64>{2, 1}));

    add(std::make_shared<Reminder>(1, QStringLiteral("晚"), QString(), 200, QStringLiteral("NONE"), false,
                                   std::nullopt, kTime));
    add(std::make_shared<Reminder>(2, QStringLiteral("完成"), QString(), 50, QStringLiteral("NONE"), true,
                                   std::nullopt, kTime));
    add(std::make_shared<Reminder>(3, QStringLiteral("早"), QString(), 100, QStringLiteral("NONE"), false,
                                   std::nullopt, kTime));
    // Reminder 2 has the smallest time, 50, but is done, so it is missing rather than first. The
    // open ones follow by time, 100 before 200.
    EXPECT_EQ(ids(store->openReminders()), (QList<qint64>{3, 1}));

    add(std::make_shared<InboxItem>(1, QStringLiteral("care:2024-03-05"), QStringLiteral("care"), QString(), QString(),
                                    0, QString(), false, false, kTime));
    EXPECT_TRUE(store->inboxItem(QStringLiteral("care:2024-03-05")));
    EXPECT_FALSE(store->inboxItem(QStringLiteral("care:2024-03-06")));
}

TEST_F(RecordQueriesTest, SetProfileTrimsAndRemovesEmptyValuesExceptTheRegion)
{
    store->setProfile(QStringLiteral("city"), QStringLiteral("  杭州\n"));
    // Only white space is left with nothing after trimming, so no entry is made for this key,
    // whereas the region below keeps an entry with an empty value.
    store->setProfile(QStringLiteral("job"), QStringLiteral("   "));
    store->setProfile(QStringLiteral("app_region"), QStringLiteral(" "));
    auto values = store->profileValues();
    EXPECT_EQ(values.value(QStringLiteral("city")), QStringLiteral("杭州"));
    EXPECT_FALSE(values.contains(QStringLiteral("job")));
    // value() returns an empty string for a missing key too, so only this check tells a kept empty
    // region from a removed one.
    ASSERT_TRUE(values.contains(QStringLiteral("app_region")));
    EXPECT_EQ(values.value(QStringLiteral("app_region")), QString());

    const auto city = store->first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == QStringLiteral("city"));
    ASSERT_TRUE(city);
    // The uid follows from the namespace and the key alone, not from the value, so changing the
    // city keeps the entry's identity.
    EXPECT_EQ(city->uid(), stableUid(QStringLiteral("profile"), QStringLiteral("city")));
    const QDateTime before = city->updatedAt();
    store->setProfile(QStringLiteral("city"), QStringLiteral("上海"));
    // Read through the pointer fetched before the change: setProfile must update the existing
    // entry in place, not swap in a new one.
    EXPECT_EQ(city->value(), QStringLiteral("上海"));
    // Not strictly greater, because both writes can fall within the same clock tick.
    EXPECT_GE(city->updatedAt(), before);

    store->setProfile(QStringLiteral("city"), QStringLiteral("\n"));
    store->setProfile(QStringLiteral("app_region"), QString());
    values = store->profileValues();
    EXPECT_FALSE(values.contains(QStringLiteral("city")));
    EXPECT_TRUE(values.contains(QStringLiteral("app_region")));
    // Only the region's entry remains: the emptied city is gone, and writing the region twice made
    // no second entry.
    EXPECT_EQ(store->all<ProfileEntry>().size(), 1);
}

TEST_F(RecordQueriesTest, RepointPlansMovesOnlyThatPersonsPlans)
{
    add(std::make_shared<PlanRecord>(1, QStringLiteral("iou"), QStringLiteral("a"), QStringLiteral("{}"), 5, false));
    add(std::make_shared<PlanRecord>(2, QStringLiteral("iou"), QStringLiteral("b"), QStringLiteral("{}"), 5, false));
    add(std::make_shared<PlanRecord>(3, QStringLiteral("loan"), QStringLiteral("c"), QStringLiteral("{}"), 6, false));
    add(std::make_shared<PlanRecord>(4, QStringLiteral("loan"), QStringLiteral("d"), QStringLiteral("{}"), std::nullopt,
                                     false));
    ASSERT_TRUE(store->save());

    // Plans 1 and 2 move from person 5 to 9. The next call clears person 6 from plan 3, and plan
    // 4, which never had a person, stays without one.
    store->repointPlans(5, 9);
    store->repointPlans(6, std::nullopt);
    ASSERT_TRUE(store->save());
    QList<std::optional<qint64>> people;
    // The expected list goes by position, so the plans are sorted by id explicitly.
    for (const auto &plan : store->all<PlanRecord>({}, {PlanRecord::q(PlanRecord::f_id).ascending()}))
        people << plan->personId();
    EXPECT_EQ(people, (QList<std::optional<qint64>>{9, 9, std::nullopt, std::nullopt}));
}
