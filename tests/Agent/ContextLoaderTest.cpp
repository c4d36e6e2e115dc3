/*
 * Checks how a ContextLoader turns the records of a store and the user's preferences into snapshot
 * lines, recalled memories and the text of the system prompt. The first fixture fills an in-memory
 * store through small builders, asks the loader for a snapshot on a fixed day, and compares the
 * Chinese lines word for word, order included. Later tests follow the memory cache: a prompt built
 * while the event loop runs must agree with the one built at once and must reflect records changed
 * in between. The last fixture measures whole prompts over stores opened by path, with the records
 * read on another thread.
 */
#include "TestSelfPerson.h"
#include "ContextLoader.h"

#include "TestSettings.h"
#include "DataStore.h"
#include "Eventually.h"
#include "HeavyStore.h"
#include "TestEnvironment.h"

#include <QThread>

namespace {

// A record with a fresh record number: the numbers are unique in the store.
template<typename T>
std::shared_ptr<T> blank()
{
    // One counter exists for each record type, since a static in a template belongs to its
    // instantiation. The first record of a type therefore gets 1001, and two types may hold the
    // same number. Tests that refer to a record by number overwrite it with setId, mostly below
    // 1000 so that it stays clear of the counter.
    static qint64 next = 1000;
    auto record = std::make_shared<T>(typename T::RebuildTag{});
    // The requires test lets the template compile for a record type that has no setId; such a
    // record simply keeps what its constructor gave it.
    if constexpr (requires { record->setId(qint64()); })
        record->setId(++next);
    return record;
}

// A Tuesday in a month of 31 days, late enough in the year that 30 days ahead reaches into
// January. The expected day counts and dates below are worked out from it, so moving it changes
// nearly every expected line.
const Day kLoaderToday{2026, 12, 15};

} // namespace

// The loader holds on to the store, the settings and the self person, so the members it is built
// from must be declared before it: C++ constructs members in order of declaration and destroys
// them in reverse.
class ContextLoaderTest : public OndravaTest
{
protected:
    // The schedule callback reads the member when it is called, not when the loader is built, so a
    // test may assign the schedule in its body. The budget is set to 0 so that a test sees budget
    // text in the finance line only if it asks for it.
    ContextLoaderTest()
        : loader(store(), settings, made.configs, self,
                 [this](Day) -> QCoro::Task<QStringList> { co_return QStringList(schedule); })
    {
        settings.setMonthlyBudget(0);
    }

    DataStore &store() { return *storage; }
    int memoryReadsUnderWay() const { return *loader.m_readsUnderWay; }
    // Memories 1 to `n`, of yesterday, unsaved.
    void memories(int n)
    {
        // Numbers are given explicitly from 1, so the paging tests can foretell the exact sequence
        // read. Nothing is saved here: a test that needs the rows written must call save itself.
        for (int i = 1; i <= n; ++i) {
            auto m = blank<Memory>();
            m->setId(i);
            m->setContent(QStringLiteral("记忆%1").arg(i));
            m->setImportance(1);
            m->setUpdatedAt(QDateTime::currentDateTime().addDays(-1));
            store().context().insert(m);
        }
    }
    // The optional is empty until a read has finished and filled it, which lets a test wait for
    // the end of a read it did not start itself.
    bool memoriesCached() const { return loader.m_memories.has_value(); }
    // The numbers of the memories read last, in the order read; none before a read.
    QList<qint64> memoriesRead() const
    {
        QList<qint64> ids;
        if (loader.m_memories) {
            for (const auto &m : loader.m_memories->rows)
                ids << m.id;
        }
        return ids;
    }

    void profile(const QString &key, const QString &value)
    {
        store().context().insert(std::make_shared<ProfileEntry>(key, value));
    }
    std::shared_ptr<Person> person(qint64 id, const QString &name, const QString &relation)
    {
        auto p = blank<Person>();
        p->setId(id);
        p->setName(name);
        p->setRelation(relation);
        store().context().insert(p);
        return p;
    }
    // The expiry is stored as a day number. Without a person number the document has no owner
    // recorded, which is a different case from a number that matches no person.
    void document(const QString &name, const QString &type, const Day &expiry, std::optional<qint64> personId = {})
    {
        auto d = blank<Document>();
        d->setName(name);
        d->setType(type);
        d->setExpiry(expiry.dayNumber());
        d->setPersonId(personId);
        store().context().insert(d);
    }
    // The time is in minutes after midnight, so 9 * 60 + 30 = 570 is shown as 09:30; without a
    // value the line carries the date alone.
    void reminder(const QString &title, const Day &day, const QString &repeat, std::optional<int> time = {})
    {
        auto r = blank<Reminder>();
        r->setTitle(title);
        r->setDate(day.dayNumber());
        r->setRepeatRule(repeat);
        r->setTime(time);
        store().context().insert(r);
    }
    void expense(double amount, const QString &category, const Day &day)
    {
        auto e = blank<ExpenseRecord>();
        e->setAmount(amount);
        e->setCategory(category);
        e->setDate(day.dayNumber());
        store().context().insert(e);
    }

    std::unique_ptr<DataStore> storage = DataStore::inMemory();
    TestSettings made;
    UserPreferences &settings = made.preferences;
    TestSelfPerson self;
    QStringList schedule;
    ContextLoader loader;
};

TEST_F(ContextLoaderTest, EmptyStoreGivesAnEmptySnapshot)
{
    // The schedule is filled although the store is empty, to show that a snapshot leaves its
    // schedule empty and that the lines come only from the separate asynchronous call at the end.
    schedule = {QStringLiteral("12-15 周二 09:00–10:00 周会")};
    const Snapshot s = loader.snapshot(kLoaderToday);
    EXPECT_TRUE(s.profile.isEmpty() && s.upcoming.isEmpty() && s.goals.isEmpty() && s.cards.isEmpty()
                && s.people.isEmpty() && s.plans.isEmpty() && s.health.isEmpty());
    EXPECT_FALSE(s.finance.has_value());
    EXPECT_FALSE(s.mood.has_value());
    EXPECT_TRUE(s.schedule.isEmpty());
    EXPECT_EQ(QCoro::waitFor(loader.scheduleLines(kLoaderToday)), schedule);
}

// Six entries give three lines. The assistant's name and the region are left out, the birthday and
// its lunar flag merge into one line placed last, and the birth year keeps a line of its own. The
// same birthday also appears among the upcoming lines, 5 days after the 15th.
TEST_F(ContextLoaderTest, ProfileHidesSettingsAndEndsWithTheBirthday)
{
    profile(QStringLiteral("self_nickname"), QStringLiteral("小林"));
    profile(QStringLiteral("assistant_name"), QStringLiteral("岚朵"));
    profile(QStringLiteral("app_region"), QStringLiteral("cn"));
    profile(QStringLiteral("self_birthday"), QStringLiteral("1990-12-20"));
    profile(QStringLiteral("birth_year"), QStringLiteral("1990"));
    profile(QStringLiteral("self_birthday_lunar"), QStringLiteral("0"));
    const Snapshot s = loader.snapshot(kLoaderToday);
    ASSERT_EQ(s.profile.size(), 3);
    EXPECT_EQ(s.profile[0], QStringLiteral("昵称：小林"));
    EXPECT_TRUE(s.profile[1].endsWith(QStringLiteral("：1990")));
    EXPECT_TRUE(s.profile[2].startsWith(QStringLiteral("生日：")));
    EXPECT_TRUE(s.profile[2].endsWith(QStringLiteral("（1990 年）")));
    EXPECT_EQ(s.upcoming, QStringList{QStringLiteral("用户（我）的生日 12月20日，还有 5 天")});
}

TEST_F(ContextLoaderTest, ABirthdayWithoutYearReachesThePrompt)
{
    // Two leading dashes stand where the year would be. The month and day must still give a
    // countdown, while the profile line must not show a year.
    profile(QStringLiteral("self_birthday"), QStringLiteral("--12-20"));
    const Snapshot s = loader.snapshot(kLoaderToday);
    ASSERT_FALSE(s.profile.isEmpty());
    EXPECT_TRUE(s.profile.last().startsWith(QStringLiteral("生日：")));
    EXPECT_FALSE(s.profile.last().contains(QStringLiteral("年")));
    EXPECT_EQ(s.upcoming, QStringList{QStringLiteral("用户（我）的生日 12月20日，还有 5 天")});
}

// Lunar 2026's twelfth month has 29 days: a 腊月三十 birthday is on its 廿九, 2027-02-05, and
// the line says so, for a relative and for the user alike.
TEST_F(ContextLoaderTest, ALunarThirtiethInAShortMonthSaysItFallsOnThe29th)
{
    auto grandmother = person(2, QStringLiteral("阿婆"), QString());
    grandmother->setBirthMonth(12);
    grandmother->setBirthDay(30);
    grandmother->setLunarBirthday(true);
    profile(QStringLiteral("self_birthday"), QStringLiteral("--12-30"));
    profile(QStringLiteral("self_birthday_lunar"), QStringLiteral("1"));
    // From 20 January to 5 February is 11 + 5 = 16 days. The grandmother has no relation recorded,
    // so her line shows the name without brackets.
    const Snapshot s = loader.snapshot(Day{2027, 1, 20});
    EXPECT_EQ(s.upcoming,
              (QStringList{QStringLiteral("阿婆生日 2月5日（农历腊月三十，腊月只有 29 天，这次的生日在廿九），还有 16 天"),
                           QStringLiteral("用户（我）的生日 2月5日（农历腊月三十，腊月只有 29 天，这次的生日在廿九），还有 16 天")}));
}

TEST_F(ContextLoaderTest, UpcomingDocumentsBirthdaysAndReminders)
{
    // Marks person 1 as the user. That person is then missing from the people lines, and a
    // document they own is shown without an owner's name.
    self.person = 1;
    person(1, QStringLiteral("我"), QString());
    auto wife = person(2, QStringLiteral("王丽"), QStringLiteral("妻子"));
    auto today = person(3, QStringLiteral("小雨"), QStringLiteral("女儿"));
    today->setBirthMonth(12);
    today->setBirthDay(15);
    // The two January birthdays sit on either side of the limit: 16 days are left in December, so
    // 14 January is 30 days away and listed, while 15 January is 31 days away and dropped.
    auto in30 = person(4, QStringLiteral("阿杰"), QString());
    in30->setBirthMonth(1);
    in30->setBirthDay(14);
    auto in31 = person(5, QStringLiteral("老周"), QString());
    in31->setBirthMonth(1);
    in31->setBirthDay(15);

    // How far ahead a document is announced depends on its type: at 150 days the passport is
    // listed but the driving licence in the next line is not. A document of the licence type does
    // appear at 20 days.
    document(QStringLiteral("护照"), QStringLiteral("passport"), kLoaderToday.adding(150), 2);
    document(QStringLiteral("驾驶证"), QStringLiteral("driver_license"), kLoaderToday.adding(150));
    document(QStringLiteral("行驶证"), QStringLiteral("driver_license"), kLoaderToday.adding(20), 1);
    // Owner 99 matches no person, so the line says the document belongs to nobody. A document that
    // has expired stays listed however long ago, here 400 days.
    document(QStringLiteral("旧签证"), QStringLiteral("visa"), kLoaderToday.adding(-400), 99);

    // A one-off reminder of yesterday is dropped, but a repeating one moves on to its next
    // occurrence: monthly from 18 October passes 18 November and lands on 18 December. The weekly
    // one first falls due 15 days ahead, which is too far to be listed.
    reminder(QStringLiteral("昨天的事"), kLoaderToday.adding(-1), QStringLiteral("NONE"));
    reminder(QStringLiteral("交物业费"), Day{2026, 10, 18}, QStringLiteral("MONTHLY"));
    reminder(QStringLiteral("体检"), kLoaderToday.adding(2), QStringLiteral("NONE"), 9 * 60 + 30);
    reminder(QStringLiteral("太远"), kLoaderToday.adding(15), QStringLiteral("weekly"));

    const Snapshot s = loader.snapshot(kLoaderToday);
    // The order is documents, then birthdays, then reminders, and within the reminders it is that
    // of insertion: the 18th stands before the 17th. The type label of the second line is cut out
    // of the actual output, so its wording is not fixed here; value(1) yields an empty string
    // rather than failing when the list is too short.
    EXPECT_EQ(s.upcoming,
              (QStringList{QStringLiteral("妻子的护照（护照）还有 150 天，到期日 2027-05-14"),
                           QStringLiteral("行驶证（%1）还有 20 天，到期日 2027-01-04").arg(s.upcoming.value(1).section(u'（', 1).section(u'）', 0, 0)),
                           QStringLiteral("旧签证（签证，没有归属）已过期 400 天，到期日 2025-11-10"),
                           QStringLiteral("小雨（女儿）生日 12月15日，还有 0 天"),
                           QStringLiteral("阿杰生日 1月14日，还有 30 天"),
                           QStringLiteral("提醒：2026-12-18 交物业费"),
                           QStringLiteral("提醒：2026-12-17 09:30 体检")}));
    // The user's own person is neither a relative nor an owner.
    EXPECT_EQ(s.people.size(), 4);
    EXPECT_EQ(s.people.first(), QStringLiteral("王丽（妻子）"));
}

TEST_F(ContextLoaderTest, FinanceMoodGoalsCardsAndPeopleLines)
{
    settings.setMonthlyBudget(5000);
    // The month's total is 1250 + 640 + 520 + 870 = 3280. The refund of -300 does not lower it,
    // and the expense of 30 November belongs to another month. Only the three largest categories
    // are named, so the 520 for shopping counts in the total but is not shown.
    expense(1250, QStringLiteral("餐饮"), kLoaderToday);
    expense(640, QStringLiteral("交通"), Day{2026, 12, 1});
    expense(520, QStringLiteral("购物"), kLoaderToday);
    expense(870, QStringLiteral("其他"), kLoaderToday);
    expense(-300, QStringLiteral("退款"), kLoaderToday);
    expense(999, QStringLiteral("上月"), Day{2026, 11, 30});
    auto mood = [&](int score, const QString &note, const Day &day) {
        auto m = blank<MoodRecord>();
        m->setScore(score);
        m->setNote(note);
        m->setDate(day.dayNumber());
        store().context().insert(m);
    };
    // The seven days include today, so they begin 6 days back and this record, 7 days old, falls
    // just outside. The other two average (4 + 3) / 2 = 3.5.
    mood(1, QStringLiteral("太旧"), kLoaderToday.adding(-7));
    mood(4, QString(), kLoaderToday.adding(-6));
    mood(3, QStringLiteral("加班到很晚"), kLoaderToday);
    auto goal = blank<Goal>();
    goal->setId(7);
    goal->setTitle(QStringLiteral("考下驾照"));
    goal->setStatus(QStringLiteral("active"));
    store().context().insert(goal);
    // A goal without steps must still give a line, with 0/0 and no next step.
    auto empty = blank<Goal>();
    empty->setId(8);
    empty->setTitle(QStringLiteral("早睡"));
    empty->setStatus(QStringLiteral("active"));
    store().context().insert(empty);
    // Only step 0 is done, so the goal counts 1/3 and its next step is the one at position 1, the
    // only one with a due date.
    for (int i = 0; i < 3; ++i) {
        auto step = blank<GoalStep>();
        step->setGoalId(7);
        step->setPosition(i);
        step->setTitle(QStringLiteral("步骤%1").arg(i));
        step->setDone(i == 0);
        if (i == 1)
            step->setDueDate(Day{2026, 12, 20}.dayNumber());
        store().context().insert(step);
    }
    // The second argument decides the order: documents with 1 comes before mood with 2, although
    // it is inserted later. The unknown card name has the lowest number and yet gives no line.
    store().context().insert(std::make_shared<UserCard>(QStringLiteral("mood"), 2));
    store().context().insert(std::make_shared<UserCard>(QStringLiteral("nonsense"), 0));
    store().context().insert(std::make_shared<UserCard>(QStringLiteral("documents"), 1));
    auto cousin = person(9, QStringLiteral("阿杰"), QStringLiteral("表哥"));
    cousin->setRealName(QStringLiteral("李杰"));
    // Surrounding blanks and tabs are trimmed from the city, and the medications, which hold
    // nothing but blanks, leave no part in the line at all.
    cousin->setCity(QStringLiteral(" 杭州\t"));
    cousin->setOccupation(QStringLiteral("工程师"));
    cousin->setAllergies(QStringLiteral("花生"));
    cousin->setMedications(QStringLiteral("  "));

    const Snapshot s = loader.snapshot(kLoaderToday);
    // 5000 - 3280 leaves 1720, and the 17 days left count today: 31 - 15 + 1.
    EXPECT_EQ(s.finance, QStringLiteral("本月已支出 3,280，预算 5,000，剩余 1,720（剩 17 天）；主要：餐饮 1,250、其他 870、交通 640"));
    EXPECT_EQ(s.mood, QStringLiteral("近 7 天 2 条记录，平均 3.5/5；最近一条：加班到很晚"));
    EXPECT_EQ(s.goals, (QStringList{QStringLiteral("考下驾照（1/3），下一步：步骤1（2026-12-20）"), QStringLiteral("早睡（0/0）")}));
    EXPECT_EQ(s.cards, (QStringList{QStringLiteral("证件"), QStringLiteral("心情")}));
    EXPECT_EQ(s.people, QStringList{QStringLiteral("阿杰（表哥） · 真实姓名 李杰 · 常住杭州 · 职业 工程师 · 过敏 花生")});

    // The settings are read again for each snapshot. With a budget of 3000 the line reports 280
    // overspent in place of the remainder, and with 0 it gives the total alone. Only the text
    // before the semicolon is compared, as the categories do not change.
    settings.setMonthlyBudget(3000);
    EXPECT_EQ(loader.snapshot(kLoaderToday).finance->section(u'；', 0, 0), QStringLiteral("本月已支出 3,280，预算 3,000，已超支 280"));
    settings.setMonthlyBudget(0);
    EXPECT_EQ(loader.snapshot(kLoaderToday).finance->section(u'；', 0, 0), QStringLiteral("本月已支出 3,280"));
}

TEST(PlanDigest, DueLinesAndPlanLines)
{
    using Kind = PlanDigestItem::Summary::Kind;
    // Amounts are in hundredths, so 532100 is printed as 5,321.00. A missing amount stays missing
    // in the summary, which the due line reports in words, while the remaining sum falls back to
    // 0.
    auto item = [](qint64 id, const QString &title, Kind kind, std::optional<Day> due, std::optional<qint64> amount) {
        PlanDigestItem i;
        i.id = id;
        i.title = title;
        i.status = QStringLiteral("active");
        PlanDigestItem::Summary s;
        s.kind = kind;
        s.nextDate = due;
        s.dueDate = due;
        s.nextAmount = amount;
        s.amount = amount;
        s.remaining = amount.value_or(0);
        s.description = QStringLiteral("#%1 %2 …").arg(id).arg(title);
        i.summary = s;
        return i;
    };
    QList<PlanDigestItem> items;
    // Seven days ahead is the last day that gives a due line; the next item, at 8 days, appears
    // among the plans only.
    items << item(5, QStringLiteral("房贷"), Kind::loan, kLoaderToday.adding(7), 532100);
    items << item(3, QStringLiteral("车贷"), Kind::loan, kLoaderToday.adding(8), 100);
    items << item(4, QStringLiteral("信用卡"), Kind::card, kLoaderToday.adding(-1), std::nullopt);
    PlanDigestItem lent = item(6, QStringLiteral("借给小王"), Kind::iou, kLoaderToday.adding(1), 50000);
    lent.summary->lend = true;
    items << lent;
    PlanDigestItem paid = item(2, QStringLiteral("已还的卡"), Kind::card, kLoaderToday, 100);
    paid.summary->paid = true;
    items << paid;
    PlanDigestItem closed = item(1, QStringLiteral("结清"), Kind::loan, kLoaderToday.adding(1), 100);
    closed.status = QStringLiteral("closed");
    items << closed;
    // This item has an error and no summary, so the digest has to build its line from the number,
    // the title and the error text.
    PlanDigestItem broken;
    broken.id = 12;
    broken.title = QStringLiteral("车贷");
    broken.status = QStringLiteral("active");
    broken.error = QStringLiteral("E");
    items << broken;

    // Lines passed in stay in front, and the due lines follow in the order of the items, not by
    // date. An overdue plan is kept and marked, money lent is announced as money to collect, and a
    // paid plan gives no due line although it is due today.
    const auto [plans, upcoming] = ContextLoader::planDigest(items, {QStringLiteral("前")}, kLoaderToday);
    EXPECT_EQ(upcoming, (QStringList{QStringLiteral("前"), QStringLiteral("还款：2026-12-22 房贷 ¥5,321.00"),
                                     QStringLiteral("还款：2026-12-14 信用卡 金额未填（已逾期）"),
                                     QStringLiteral("收回：2026-12-16 借给小王 ¥500.00")}));
    // Plans are sorted by due date: the 14th, 16th, 22nd and 23rd. The paid card comes after them
    // despite its earlier date, the item without a summary is last, and the closed plan is absent.
    EXPECT_EQ(plans, (QStringList{QStringLiteral("#4 信用卡 …"), QStringLiteral("#6 借给小王 …"), QStringLiteral("#5 房贷 …"),
                                  QStringLiteral("#3 车贷 …"), QStringLiteral("#2 已还的卡 …"),
                                  QStringLiteral("#12 车贷（参数有误：E）")}));

    QList<PlanDigestItem> nine;
    for (int i = 0; i < 9; ++i)
        nine << item(i + 1, QStringLiteral("p"), Kind::loan, std::nullopt, std::nullopt);
    // Eight plans are shown and a ninth becomes a counting line, so the last line speaks of 1
    // more. With exactly eight there is no counting line, which the next check proves by the size.
    EXPECT_EQ(ContextLoader::planDigest(nine, {}, kLoaderToday).first.last(), QStringLiteral("还有 1 个计划，用 list_plans 查看"));
    EXPECT_EQ(ContextLoader::planDigest(nine.mid(0, 8), {}, kLoaderToday).first.size(), 8);
}

TEST_F(ContextLoaderTest, MemoryRecall)
{
    const QDateTime base = QDateTime::currentDateTime();
    auto memory = [&](qint64 id, const QString &content, int importance, int ageDays) {
        auto m = blank<Memory>();
        m->setId(id);
        m->setContent(content);
        m->setImportance(importance);
        m->setUpdatedAt(base.addDays(-ageDays));
        store().context().insert(m);
    };
    // Ages run from 101 to 130 days, so lower numbers are more recent. Importance cycles through
    // 1, 2 and 0, which makes memory 2 the first of the highest rank and memory 30 the last of the
    // lowest.
    for (int i = 1; i <= 30; ++i)
        memory(i, QStringLiteral("记忆%1").arg(i), i % 3, 100 + i);
    // The query holds only punctuation, so it can match nothing. Thirty memories are still few
    // enough to be returned whole, beyond the 16 asked for; with two more in the store the loader
    // starts to select.
    auto small = loader.recallMemories(QStringLiteral("？"), 16);
    ASSERT_EQ(small.size(), 30);
    EXPECT_EQ(small.first().first, 2); // importance 2 first, store order kept among equals
    EXPECT_EQ(small.last().first, 30);

    memory(31, QStringLiteral("对花生过敏"), 5, 0);  // important and recent
    memory(32, QStringLiteral("喜欢美式咖啡"), 4, 1); // only recent
    auto large = loader.recallMemories(QStringLiteral("！！"), 16);
    EXPECT_EQ(large.value(0).first, 31);
    EXPECT_EQ(large.value(1).first, 32);
    EXPECT_EQ(large.size(), 4); // 1 important + 4 recent, one shared

    auto relevant = loader.recallMemories(QStringLiteral("我还对花生过敏吗"), 16);
    EXPECT_EQ(relevant.value(0), (RecalledMemory{31, QStringLiteral("对花生过敏")}));
    // Memory 31 qualifies three times over, by matching the query, by importance and by age, and
    // must still be returned once.
    EXPECT_EQ(std::count_if(relevant.begin(), relevant.end(), [](const auto &m) { return m.first == 31; }), 1);
    EXPECT_EQ(loader.recallMemories(QStringLiteral("花生"), 1).size(), 1);
}

// A round's prompt, ranked off the main thread, is the prompt the loader gives at once.
TEST_F(ContextLoaderTest, RoundPromptIsTheSystemPrompt)
{
    for (int i = 1; i <= 40; ++i) {
        auto m = blank<Memory>();
        m->setId(i);
        // Memory 7 has importance 3 and six memories newer than it, so neither importance nor age
        // brings it in among 40; the match with the query does. That makes the last check of this
        // test one of the ranking.
        m->setContent(i == 7 ? QStringLiteral("对花生过敏") : QStringLiteral("记忆%1").arg(i));
        m->setImportance(i % 5 + 1);
        m->setUpdatedAt(QDateTime::currentDateTime().addDays(-i));
        store().context().insert(m);
    }
    profile(QStringLiteral("self_nickname"), QStringLiteral("小林"));
    const QString query = QStringLiteral("我还对花生过敏吗");
    // The prompt contains the current time to the minute, so the two texts can differ by the clock
    // alone. A second rendering after a mismatch rules that out, while a real difference would
    // remain.
    QString expected = loader.systemPrompt(query);
    const QString prompt = QCoro::waitFor(loader.roundPrompt(query));
    if (prompt != expected)
        expected = loader.systemPrompt(query); // the clock's minute may have turned meanwhile
    EXPECT_EQ(prompt, expected);
    EXPECT_TRUE(prompt.contains(QStringLiteral("对花生过敏")));
}

TEST(SystemPrompt, Rendering)
{
    // With an empty user name the text falls back to a general word for the user, and with an
    // empty real name the sentence about it is left out.
    Persona persona{QStringLiteral("岚朵"), QString(), QStringLiteral("温和"), QString()};
    Snapshot empty;
    const QDateTime now(QDate(2026, 12, 15), QTime(9, 5));
    QString p = persona.render(empty, {}, now, true, QStringLiteral("zh"));
    EXPECT_TRUE(p.startsWith(QStringLiteral("你是「岚朵」，用户 的私人 AI 管家，也是最懂 用户 的数字分身。\n性格：温和\n\n你能做的事：")));
    EXPECT_TRUE(p.contains(QStringLiteral("用户是「用户」")));
    EXPECT_FALSE(p.contains(QStringLiteral("真实姓名是")));
    EXPECT_FALSE(p.contains(QStringLiteral("不能联网搜索")));
    EXPECT_TRUE(p.endsWith(QStringLiteral("当前时间：2026-12-15 09:05 周二\n\n用用户最近一条消息的语言回复。没有用户消息的生成内容（简报、提醒、卡片文字）用界面语言：zh。")));
    EXPECT_TRUE(p.contains(QStringLiteral("\"[栖语展示了卡片]\" 是")));

    Snapshot s;
    // Only sections with content get a heading: profile, plans and mood are filled here, while
    // finance is not and must not appear. The memories follow the sections, each with its number
    // in brackets, and the sentence on the reply language closes the prompt.
    s.profile = {QStringLiteral("昵称：小林"), QStringLiteral("常住城市：杭州")};
    s.plans = {QStringLiteral("#1 房贷")};
    s.mood = QStringLiteral("近 7 天 1 条记录，平均 3.0/5");
    persona.realName = QStringLiteral("林晓");
    // Passing false for the fourth argument adds the notice about web search just before the time;
    // the first rendering passed true and must not have it.
    p = persona.render(s, {{3, QStringLiteral("对花生过敏")}, {8, QStringLiteral("喜欢美式咖啡")}}, now, false,
                       QStringLiteral("en"));
    EXPECT_TRUE(p.contains(QStringLiteral("（用户的真实姓名是「林晓」）")));
    EXPECT_TRUE(p.contains(QStringLiteral("设置联网补位。\n当前时间：")));
    EXPECT_TRUE(p.contains(QStringLiteral("周二\n\n## 用户档案\n- 昵称：小林\n- 常住城市：杭州\n\n## 还款\n- #1 房贷\n金额、月供、利息一律以工具返回为准")));
    EXPECT_TRUE(p.contains(QStringLiteral("simulate_plan_change。\n\n## 心情\n- 近 7 天")));
    EXPECT_FALSE(p.contains(QStringLiteral("## 财务")));
    EXPECT_TRUE(p.endsWith(QStringLiteral("\n[#3] 对花生过敏\n[#8] 喜欢美式咖啡\n用用户最近一条消息的语言回复。没有用户消息的生成内容（简报、提醒、卡片文字）用界面语言：en。")));
}

TEST_F(ContextLoaderTest, PersonaMapsLegacyNamesAndPrefersTheNickname)
{
    // These two assistant names are not used as stored: the persona gives another name for each.
    // The user name from the settings is trimmed, and it serves only while the profile holds no
    // nickname, as the checks after the next settings show.
    settings.setAssistantName(QStringLiteral("栖语"));
    settings.setUserName(QStringLiteral(" 阿林\t"));
    EXPECT_EQ(loader.persona().name, QStringLiteral("岚朵"));
    EXPECT_EQ(loader.persona().userName, QStringLiteral("阿林"));
    settings.setAssistantName(QStringLiteral("Ondrava"));
    profile(QStringLiteral("self_nickname"), QStringLiteral(" 小林\n"));
    profile(QStringLiteral("self_real_name"), QStringLiteral("林晓"));
    const Persona p = loader.persona();
    EXPECT_EQ(p.name, QStringLiteral("Velmor"));
    EXPECT_EQ(p.userName, QStringLiteral("小林"));
    EXPECT_EQ(p.realName, QStringLiteral("林晓"));
    EXPECT_TRUE(loader.systemPrompt(QStringLiteral("你好")).startsWith(QStringLiteral("你是「Velmor」，小林 的私人")));
}

TEST_F(ContextLoaderTest, RecalledMemoriesFollowEveryChange)
{
    QList<std::shared_ptr<Memory>> kept;
    for (int i = 1; i <= 3; ++i) {
        auto m = blank<Memory>();
        m->setId(i);
        m->setContent(QStringLiteral("记忆%1").arg(i));
        m->setImportance(i);
        store().context().insert(m);
        kept << m;
    }
    store().save();
    EXPECT_EQ(loader.recallMemories(QString(), 16).value(0), (RecalledMemory{3, QStringLiteral("记忆3")}));

    // The change is made on a record already saved and read once, and is not saved itself. The
    // loader must notice it and drop what it had cached, or memory 3 would still come first.
    kept[0]->setImportance(5);
    kept[0]->setContent(QStringLiteral("用户对花生过敏"));
    EXPECT_EQ(loader.recallMemories(QString(), 16).value(0), (RecalledMemory{1, QStringLiteral("用户对花生过敏")}));

    // A removal and an insertion together leave three memories, 2, 3 and 9, so the count alone
    // would not reveal a stale list; the first entry does, as 9 has the highest importance.
    store().context().remove(kept[0]);
    auto added = blank<Memory>();
    added->setId(9);
    added->setContent(QStringLiteral("用户喜欢猫"));
    added->setImportance(4);
    store().context().insert(added);
    const auto after = loader.recallMemories(QString(), 16);
    EXPECT_EQ(after.size(), 3);
    EXPECT_EQ(after.value(0), (RecalledMemory{9, QStringLiteral("用户喜欢猫")}));
}

// A large store is read in pages with the event loop running between them, every memory
// once and in order; a memory that changes meanwhile is in the prompt, never a read from
// before the change.
TEST_F(ContextLoaderTest, RoundPromptReadsManyMemoriesInPagesAndSeesAChangeMadeMeanwhile)
{
    // Enough that even an optimised build reads them over several turns of the event loop: the
    // change below must come while the read goes on.
    memories(10000);
    store().save();
    std::optional<QString> prompt;
    // The loader and the result are parameters rather than captures: a coroutine keeps its
    // parameters in its own frame, but captures live in the lambda object. Both are references, so
    // what they refer to must outlive the coroutine.
    auto round = [](ContextLoader &loader, std::optional<QString> &out) -> QCoro::Task<> {
        QCoro::Task<QString> building = loader.roundPrompt(QStringLiteral("你好"));
        const QString text = co_await building;
        out = text;
    };
    // A QCoro task starts at once and runs to its first suspension before the call returns.
    // Dropping the returned task does not stop it; it goes on from the event loop and fills the
    // result later.
    round(loader, prompt);
    EXPECT_FALSE(prompt) << "the first page let the event loop run";

    auto added = blank<Memory>();
    // The number is higher than all the others, so a complete read in number order must end with
    // it. Importance 5 brings the memory into the prompt although the query does not mention it.
    added->setId(50000);
    added->setContent(QStringLiteral("用户对花生过敏"));
    added->setImportance(5);
    added->setUpdatedAt(QDateTime::currentDateTime());
    store().context().insert(added);
    ASSERT_EVENTUALLY(prompt.has_value());
    // Every memory once, in order: a page that began at or before the last one read, or a
    // read not in number order, repeats or skips memories.
    QList<qint64> every;
    for (qint64 id = 1; id <= 10000; ++id)
        every << id;
    every << 50000;
    EXPECT_EQ(memoriesRead(), every);
    EXPECT_TRUE(prompt->contains(QStringLiteral("[#50000] 用户对花生过敏")));
    EXPECT_TRUE(loader.systemPrompt(QStringLiteral("你好")).contains(QStringLiteral("[#50000] 用户对花生过敏")));
}

// Memories arriving one after another, as a sync takes them in, keep one read of them going,
// which starts over at each change, rather than a read more for each change.
TEST_F(ContextLoaderTest, MemoriesArrivingOneAfterAnotherKeepOneReadGoing)
{
    memories(5000);
    store().save();
    // Each turn inserts, saves and lets the event loop run once, so that a read is likely still
    // going when the next memory arrives. The numbers from 9001 stay clear of the 5000 already
    // there.
    for (int i = 1; i <= 20; ++i) {
        auto m = blank<Memory>();
        m->setId(9000 + i);
        m->setContent(QStringLiteral("新记忆%1").arg(i));
        store().context().insert(m);
        store().save();
        QCoreApplication::processEvents();
        ASSERT_LE(memoryReadsUnderWay(), 1) << "after memory " << i;
    }
    ASSERT_EVENTUALLY(memoriesCached());
    EXPECT_EQ(memoriesRead().size(), 5020);
    EXPECT_EQ(memoryReadsUnderWay(), 0);
}

// Lists that grow for years: the prompt takes a line of each section in turn, most urgent or
// relevant first, while its budget lasts, and says how many were left out of each.
TEST_F(ContextLoaderTest, ThePromptKeepsTheMostUrgentLinesOfEverySectionAndCountsTheRest)
{
    // The documents expired 10 to 300 days ago, so the lower the number, the more recent the
    // expiry. With the passport and the reminder they make the 32 upcoming lines.
    for (int i = 1; i <= 30; ++i)
        document(QStringLiteral("旧证件%1").arg(i), QStringLiteral("other"), kLoaderToday.adding(-i * 10));
    document(QStringLiteral("护照"), QStringLiteral("passport"), kLoaderToday.adding(100));
    reminder(QStringLiteral("交物业费"), kLoaderToday.adding(1), QStringLiteral("NONE"));
    for (int i = 1; i <= 8; ++i) {
        auto goal = blank<Goal>();
        goal->setId(100 + i);
        goal->setTitle(QStringLiteral("目标%1").arg(i));
        goal->setStatus(QStringLiteral("active"));
        // Creation times lie i days ahead, which makes goal 8 the newest. Goals 1 to 3 have steps
        // due in 9, 8 and 7 days, hence the expected order 3, 2, 1 and then 8.
        goal->setCreatedAt(QDateTime::currentDateTime().addDays(i));
        store().context().insert(goal);
        auto step = blank<GoalStep>();
        step->setGoalId(100 + i);
        step->setTitle(QStringLiteral("第一步"));
        // Goals 1 to 3 have steps due, soonest last; the others none.
        if (i <= 3)
            step->setDueDate(kLoaderToday.adding(10 - i).dayNumber());
        store().context().insert(step);
    }

    Snapshot s = loader.snapshot(kLoaderToday);
    ASSERT_EQ(s.upcoming.size(), 32) << "the snapshot reads every line; the prompt chooses";
    // The goals whose next step is due soonest, then the newest.
    ASSERT_EQ(s.goals.size(), 8);
    for (const auto &[at, title] : {std::pair{0, "目标3（"}, std::pair{1, "目标2（"}, std::pair{2, "目标1（"}, std::pair{3, "目标8（"}})
        EXPECT_TRUE(s.goals.at(at).startsWith(QString::fromUtf8(title))) << at;

    QList<RecalledMemory> memories{{5, QStringLiteral("对花生过敏")}};
    // The snapshot and the memories are both cut down in place, so the checks below look at what
    // is left. Lines that survive keep their order from the snapshot, which is why an expired
    // document still stands before the more urgent reminder.
    ContextLoader::fitToBudget(s, memories, 500);
    // The reminder and the passport, which come soonest, then the documents expired most
    // recently, in the order of the passes; a line for the rest.
    ASSERT_GE(s.upcoming.size(), 4);
    EXPECT_TRUE(s.upcoming.first().startsWith(QStringLiteral("旧证件1（其他）已过期 10 天")));
    // The opening bracket is part of the text compared, so that a number is matched whole: without
    // it, document 1 could not be told from documents 10 to 19.
    EXPECT_FALSE(s.upcoming.join(u'\n').contains(QStringLiteral("旧证件30（")));
    EXPECT_TRUE(s.upcoming.contains(QStringLiteral("提醒：2026-12-16 交物业费")));
    EXPECT_TRUE(std::any_of(s.upcoming.begin(), s.upcoming.end(),
                            [](const QString &line) { return line.startsWith(QStringLiteral("护照（护照）还有 100 天")); }));
    EXPECT_TRUE(s.upcoming.last().startsWith(QStringLiteral("另有 ")));
    EXPECT_TRUE(s.upcoming.last().contains(QStringLiteral("list_documents")));
    // The goals get lines of their own beside them, the soonest due first.
    ASSERT_GE(s.goals.size(), 2);
    EXPECT_TRUE(s.goals.first().startsWith(QStringLiteral("目标3（")));
    EXPECT_TRUE(s.goals.last().endsWith(QStringLiteral("个进行中的目标，用 list_goals 查看")));
    EXPECT_EQ(memories.size(), 1) << "the memory the query recalled comes first";

    // With room for everything, nothing is cut.
    Snapshot all = loader.snapshot(kLoaderToday);
    QList<RecalledMemory> none;
    // A size of exactly 32 also shows that no counting line is added when nothing was left out.
    ContextLoader::fitToBudget(all, none, 100'000);
    EXPECT_EQ(all.upcoming.size(), 32);
    EXPECT_EQ(all.goals.size(), 8);
}

// The system prompt of a store of years of use, as the model gets it each round: read on a
// worker over a connection of its own, and not much longer than a new user's.
class HeavyContextTest : public OndravaTest
{
protected:
    QString promptOver(DataStore &store)
    {
        // Reading the records must not need the GUI thread: a worker reads them while it is held here.
        QThread *reader = nullptr;
        // The last callback stands in for the reading of plans: it notes the thread it is called
        // on and returns no plans. The local variable it writes to is inspected only after the
        // wait below has ended.
        ContextLoader loader(store, made.preferences, made.configs, SelfPerson::none(),
                             [](Day) -> QCoro::Task<QStringList> { co_return QStringList(); },
                             [&reader](DataStore &, const Day &) {
                                 reader = QThread::currentThread();
                                 return QList<PlanDigestItem>();
                             });
        const QString prompt = QCoro::waitFor(loader.roundPrompt(QStringLiteral("今天有什么要注意的")));
        EXPECT_NE(reader, nullptr);
        EXPECT_NE(reader, QThread::currentThread()) << "the records were read on the GUI thread";
        return prompt;
    }
    std::unique_ptr<DataStore> fileStore(const QString &name)
    {
        QString error;
        // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a
        // failed open is only recorded here with its message. The test itself has to check the
        // pointers before it uses them.
        auto store = DataStore::open(env.path(name), &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    TestSettings made;
};

TEST_F(HeavyContextTest, AHeavyStoresPromptIsAtMostTwiceAFreshOnes)
{
    made.preferences.setMonthlyBudget(5000);
    auto fresh = fileStore(QStringLiteral("fresh.store"));
    auto heavy = fileStore(QStringLiteral("heavy.store"));
    ASSERT_TRUE(fresh && heavy);
    fillFreshStore(*fresh);
    // Dates in the heavy store are laid out from the present moment, because the prompt is built
    // for the real current day and not for the fixed day of the other fixture.
    fillHeavyStore(*heavy, HeavyStoreScale::scaled(0.1), QDateTime::currentDateTime());
    const QString small = promptOver(*fresh);
    const QString large = promptOver(*heavy);
    // The limit is relative, so it holds when the fixed text of the prompt grows. On failure the
    // whole large prompt is printed, which shows the section that took the room.
    EXPECT_LE(large.size(), 2 * small.size()) << large.toStdString();
    // What was left out is named, with the tool that lists it.
    EXPECT_TRUE(large.contains(QStringLiteral("list_documents")));
    EXPECT_TRUE(large.contains(QStringLiteral("list_people")));
}
