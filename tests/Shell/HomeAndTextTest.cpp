#include "TestClock.h"
#include "BriefingSignals.h"
#include "HomeScreenModel.h"
#include "TestToasts.h"
#include "IntentCards.h"
#include "DesktopPermissions.h"
#include "TrayDashboardContent.h"
#include "Navigator.h"
#include "CheckedInteger.h"
#include "ReminderTriggers.h"
#include "SystemPresenter.h"
#include "TestEnvironment.h"
#include "FileBytesRead.h"
#include "TestRecords.h"
#include "TextMatch.h"
#include "Upcoming.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "JSON.h"
#include "Records.h"
#include "TestAddressOpener.h"
#include "TestPermissionProbe.h"

#include "Eventually.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {
const Day today{2024, 8, 1};
} // namespace

TEST(TextMatchTest, TokensAndRanking)
{
    EXPECT_TRUE(TextMatch::tokens(QStringLiteral("a")).isEmpty());
    EXPECT_EQ(TextMatch::tokens(QStringLiteral("ABC3护照")), (QSet<QString>{QStringLiteral("abc3"), QStringLiteral("护照")}));
    EXPECT_EQ(TextMatch::tokens(QStringLiteral("don't")), QSet<QString>{QStringLiteral("don")});
    EXPECT_TRUE(TextMatch::tokens(QStringLiteral("a-b")).isEmpty());

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<TextMatch::Doc> docs = {
        {1, QStringLiteral("护照号码"), 3, now}, {2, QStringLiteral("护"), 3, now},
        {3, QStringLiteral("护照"), 9, now.addDays(5)}, {4, QStringLiteral("护照号码"), 3, now}};
    EXPECT_EQ(TextMatch::rank(QStringLiteral("护照"), docs, now, 10), (QList<qint64>{3, 1, 4}));
    EXPECT_TRUE(TextMatch::rank(QStringLiteral("护照"), docs, now, 0).isEmpty());
    EXPECT_EQ(TextMatch::rank(QStringLiteral("护"), {{7, QStringLiteral("a 护 b"), 3, now}, {8, QStringLiteral("护照"), 3, now}}, now, 5),
              QList<qint64>{7});
}

TEST(BriefingSignalsTest, SignalsTable)
{
    auto keys = [](const QList<Signal> &list) {
        QStringList k;
        for (const auto &s : list)
            k << s.key;
        return k;
    };
    EXPECT_TRUE(briefingSignals(today, {{today, 2}, {today.adding(-2), 2}, {today.adding(-4), 3}}, {}, 0, 0).isEmpty());
    const auto low = briefingSignals(today, {{today, 2}, {today.adding(-1), 2}}, {}, 0, 0);
    ASSERT_EQ(low.size(), 1);
    EXPECT_EQ(low[0].text, QStringLiteral("最近 2 次心情记录偏低（均分 2.0/5）"));
    EXPECT_EQ(keys(briefingSignals(today, {{today.adding(-6), 1}}, {}, 0, 0)), QStringList{"mood_gap"});
    EXPECT_TRUE(briefingSignals(today, {}, {}, 899, 1000).isEmpty());
    EXPECT_EQ(briefingSignals(today, {}, {}, 900, 1000)[0].text, QStringLiteral("本月预算已用 90%"));
    EXPECT_EQ(briefingSignals(today, {}, {"a", "b", "c", "d"}, 0, 0)[0].text, QStringLiteral("目标步骤已逾期：a；b；c"));
    // A ratio too large for an integer gives the over-budget text, never a garbage percentage.
    EXPECT_EQ(keys(briefingSignals(today, {}, {}, std::numeric_limits<double>::infinity(), 1)), QStringList{"budget"});

    const auto summary = Expense::monthSummary(
        {{100, "餐饮", today}, {50, "交通", today}, {-500, "收入", today}, {70, "餐饮", Day{2024, 7, 3}}}, 2024, 8);
    EXPECT_DOUBLE_EQ(summary.spent, 150);
    EXPECT_DOUBLE_EQ(summary.income, 500);
    ASSERT_EQ(summary.categories.size(), 2);
    EXPECT_EQ(summary.categories[0].first, QStringLiteral("餐饮"));

    EXPECT_EQ(plainNumberText(175.0), QStringLiteral("175"));
    EXPECT_EQ(plainNumberText(175.5), QStringLiteral("175.5"));
    EXPECT_EQ(plainNumberText(1e15), QStringLiteral("1e+15"));
    EXPECT_EQ(plainNumberText(std::nan("")), QStringLiteral("nan"));
}

TEST(CheckedIntegerTest, OnlyFiniteValuesInRange)
{
    EXPECT_EQ(checkedInteger<qint64>(42.9, -1), 42);
    EXPECT_EQ(checkedInteger<qint64>(-42.9, -1), -42);
    EXPECT_EQ(checkedInteger<qint64>(std::nan(""), -1), -1);
    EXPECT_EQ(checkedInteger<qint64>(std::numeric_limits<double>::infinity(), -1), -1);
    EXPECT_EQ(checkedInteger<qint64>(9.3e18, -1), -1);
    EXPECT_EQ(checkedInteger<qint64>(-9223372036854775808.0, 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(checkedInteger<int>(2147483648.0, 7), 7);
    EXPECT_EQ(checkedInteger<int>(2147483647.0, 7), 2147483647);
}

class UpcomingTest : public OndravaTest
{
};

TEST_F(UpcomingTest, RowsLevelsAndLabels)
{
    UpcomingInput input;
    input.today = today;
    input.docs = {makeDocument(1, "passport", "护照", today.adding(150)), makeDocument(2, "id_card", "身份证", today.adding(150)),
                  makeDocument(3, "id_card", "驾照", today.adding(-40)), makeDocument(4, "id_card", "社保卡", today.adding(3))};
    input.reminders = {makeReminder(9, "缴费", today.adding(3), "NONE"), makeReminder(10, "旧事", today.adding(-1), "NONE"),
                       makeReminder(11, "明天", today.adding(1), "NONE", 545)};
    const auto rows = upcomingList(input);
    QStringList ids;
    for (const auto &row : rows)
        ids << row.id;
    EXPECT_EQ(ids, (QStringList{"d3", "r11", "d4", "r9", "d1"}));
    EXPECT_TRUE(rows[0].level == DocLevel::expired);
    // An item that expired 40 days ago is labelled as such, never "today".
    EXPECT_EQ(upcomingDayLabel(rows[0]), QStringLiteral("已过期 40 天"));
    EXPECT_EQ(upcomingDayLabel(rows[1]), QStringLiteral("明天"));
    EXPECT_TRUE(rows[1].sub.endsWith(QStringLiteral(" 09:05")));
    EXPECT_TRUE(rows[4].level == DocLevel::soon);

    Upcoming plan{"plan1", "房贷", "", -3, DocLevel::expired, "plan", 1};
    EXPECT_EQ(upcomingDayLabel(plan), QStringLiteral("逾期 3 天"));
}

TEST_F(UpcomingTest, BirthdaysAndLeapDay)
{
    const auto leap = nextBirthday(Day{2023, 2, 1}, 2, 29, false);
    ASSERT_TRUE(leap);
    EXPECT_EQ(*leap, (Day{2023, 2, 28}));
    const Day december{2023, 12, 28};
    EXPECT_EQ(nextBirthday(december, 1, 2, false)->dayNumber() - december.dayNumber(), 5);
    EXPECT_TRUE(nextBirthday(today, 8, 15, true).has_value());
}

class HomeScreenModelTest : public OndravaTest
{
};

TEST_F(HomeScreenModelTest, GreetingAndCardSubtitles)
{
    EXPECT_EQ(HomeScreenModel::greetingFor(10, {}), QStringLiteral("早上好"));
    EXPECT_EQ(HomeScreenModel::greetingFor(11, QStringLiteral("小林")), QStringLiteral("中午好，小林"));
    EXPECT_EQ(HomeScreenModel::greetingFor(17, {}), QStringLiteral("下午好"));
    EXPECT_EQ(HomeScreenModel::greetingFor(18, {}), QStringLiteral("晚上好"));
    EXPECT_EQ(HomeScreenModel::greetingFor(4, {}), QStringLiteral("晚上好"));
    {
        // The model's texts come from the string table of the interface language.
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_EQ(HomeScreenModel::greetingFor(9, {}), QStringLiteral("Good morning"));
    }

    auto store = DataStore::inMemory();
    HomeDeps env;
    env.monthlyBudget = [] { return 0.0; };
    HomeScreenModel home(store.get(), nullptr, env);
    home.setToday(today);
    EXPECT_EQ(home.cardSubtitle("documents"), QStringLiteral("还没有档案"));
    EXPECT_EQ(home.cardSubtitle("reminders"), QStringLiteral("没有待办"));
    EXPECT_EQ(home.cardSubtitle("health"), QStringLiteral("记录身高、体重与过敏史"));

    store->context().insert(makeDocument(1, "id_card", "身份证", today.adding(-2)));
    store->context().insert(makeDocument(2, "id_card", "驾照", std::nullopt));
    store->context().insert(std::make_shared<HealthRecord>(1, QStringLiteral("weight"), 70.0, std::nullopt,
                                                           QStringLiteral("kg"), QString(), QDateTime::currentDateTime()));
    store->save();
    EXPECT_EQ(home.cardSubtitle("documents"), QStringLiteral("2 份档案 · 1 份即将到期"));
    EXPECT_EQ(home.cardSubtitle("health"), QStringLiteral("体重 70.0kg"));
    store->setProfile(QStringLiteral("height_cm"), QStringLiteral("175"));
    store->save();
    EXPECT_EQ(home.cardSubtitle("health"), QStringLiteral("BMI 22.9 · 正常"));
    EXPECT_FALSE(home.cardSubtitle("finance").contains(QStringLiteral("预算")));
    // This month's spending alone.
    for (const auto &[id, amount, day] : {std::tuple{1, 30.5, today}, std::tuple{2, 12.0, Day{today.year, today.month, 1}},
                                         std::tuple{3, 100.0, today.adding(-today.day)}})
        store->context().insert(std::make_shared<ExpenseRecord>(id, amount, QStringLiteral("餐饮"), QString(), day,
                                                                QDateTime::currentDateTime()));
    store->save();
    EXPECT_EQ(home.cardSubtitle("finance"), QStringLiteral("本月支出 ¥42.50"));
}

// English counts: one thing is singular, more are plural.
TEST_F(HomeScreenModelTest, EnglishCountsReadRightForOneAndMore)
{
    const LanguageOverride english(QStringLiteral("en"));
    auto store = DataStore::inMemory();
    store->context().insert(makeDocument(1, "passport", "护照", today.adding(10)));
    store->save();
    HomeScreenModel home(store.get(), nullptr, HomeDeps{});
    home.setToday(today);
    EXPECT_EQ(home.cardSubtitle("documents"), QStringLiteral("1 document · 1 expiring soon"));
    EXPECT_EQ(home.setupLine(), QStringLiteral("1 thing worth your attention today."));

    store->context().insert(makeDocument(2, "id_card", "身份证", today.adding(3)));
    store->save();
    home.setToday(today);
    EXPECT_EQ(home.cardSubtitle("documents"), QStringLiteral("2 documents · 2 expiring soon"));
    EXPECT_EQ(home.setupLine(), QStringLiteral("2 things worth your attention today."));
}

TEST_F(HomeScreenModelTest, UpcomingRowOpensTheRecordInChat)
{
    auto store = DataStore::inMemory();
    store->context().insert(makeDocument(1, "passport", "护照", today.adding(10)));
    store->save();
    QList<IntentCards::Intent> sent;
    NavigatorDeps navEnv;
    navEnv.store = store.get();
    navEnv.sendIntent = [&](const IntentCards::Intent &intent) { sent << intent; };
    Navigator nav(navEnv);
    HomeScreenModel home(store.get(), &nav, HomeDeps{});
    home.setToday(today);
    ASSERT_EQ(home.upcomingRows().size(), 1);
    home.openUpcoming(0);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].line.startsWith(QStringLiteral("[用户从首页点开] 护照")));
    EXPECT_TRUE(nav.chatPresented());
}

// The view makes a list's rows again at each notice of it: a save that reads the home again
// tells only the lists whose rows changed.
TEST_F(HomeScreenModelTest, ASaveTellsTheViewOnlyOfTheListsThatChanged)
{
    auto store = DataStore::inMemory();
    store->context().insert(makeDocument(1, "passport", "护照", today.adding(10)));
    store->context().insert(std::make_shared<UserCard>(QStringLiteral("notes"), 0));
    store->save();
    NavigatorDeps navEnv;
    navEnv.store = store.get();
    Navigator nav(navEnv);
    nav.setAvailableRoutes({Route::caseName(Route::forCardKey(QStringLiteral("notes")).kind)});
    HomeScreenModel home(store.get(), &nav, HomeDeps{});
    home.setToday(today);
    QSignalSpy upcoming(&home, &HomeScreenModel::upcomingChanged);
    QSignalSpy cards(&home, &HomeScreenModel::cardsChanged);
    QSignalSpy changed(&home, &HomeScreenModel::changed);

    // An expense: the home is read again, its rows and its one card are as they were.
    store->context().insert(std::make_shared<ExpenseRecord>(1, 12.0, QStringLiteral("餐饮"), QString(), today,
                                                            QDateTime::currentDateTime()));
    store->save();
    ASSERT_EVENTUALLY_EQ(changed.count(), 1);
    EXPECT_EQ(upcoming.count() + cards.count(), 0);

    const QDateTime at = QDateTime::currentDateTime();
    store->context().insert(std::make_shared<Note>(1, QStringLiteral("n"), QString(), QString(), false, at, at));
    store->save();
    // The notes card counts one note.
    ASSERT_EVENTUALLY_EQ(cards.count(), 1);
    EXPECT_EQ(home.cards().value(0).toMap().value(QStringLiteral("subtitle")), QStringLiteral("1 条笔记"));
    EXPECT_EQ(upcoming.count(), 0);

    store->context().insert(makeDocument(2, "id_card", "身份证", today.adding(3)));
    store->save();
    ASSERT_EVENTUALLY_EQ(upcoming.count(), 1);
    EXPECT_EQ(home.upcomingRows().size(), 2);
}

// A run of saves, as a sync taking records in makes, reads the home again once on a later turn
// and then at most twice a second, never within the turn of a save.
TEST_F(HomeScreenModelTest, ARunOfSavesReadsTheHomeAgainOnceInAWhile)
{
    auto store = DataStore::inMemory();
    HomeScreenModel home(store.get(), nullptr, HomeDeps{});
    QSignalSpy changed(&home, &HomeScreenModel::changed);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> readAt;
    QObject::connect(&home, &HomeScreenModel::changed, [&] { readAt << clock.elapsed(); });
    const QDateTime at = QDateTime::currentDateTime();
    for (int i = 1; i <= 10; ++i) {
        store->context().insert(std::make_shared<Note>(i, QStringLiteral("n"), QString(), QString(), false, at, at));
        store->save();
    }
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EVENTUALLY_EQ(changed.count(), 1);

    for (int i = 11; changed.count() < 2 && clock.elapsed() < 5'000; ++i) {
        store->context().insert(std::make_shared<Note>(i, QStringLiteral("n"), QString(), QString(), false, at, at));
        store->save();
        EXPECT_EQ(changed.count(), 1) << "within the save";
        QTest::qWait(20);
    }
    ASSERT_EQ(changed.count(), 2);
    // Each figure is taken as a read ends, half a second from when the read before it began. A
    // coarse timer may fire up to a twentieth early, and a read takes longer on a busy machine.
    EXPECT_GE(readAt.at(1) - readAt.at(0), 450) << "the second read waited for the first to be half a second old";
}

TEST_F(HomeScreenModelTest, TakesTodayAgainWhenShownOnALaterDay)
{
    TestClock clock{QDateTime(QDate(2024, 8, 1), QTime(23, 59))};
    QDateTime &now = clock.at;
    HomeDeps env;
    env.clock = &clock;
    auto store = DataStore::inMemory();
    HomeScreenModel home(store.get(), nullptr, env);
    EXPECT_EQ(home.today(), (Day{2024, 8, 1}));
    QSignalSpy changed(&home, &HomeScreenModel::changed);
    home.takeToday();
    EXPECT_EQ(changed.count(), 0);
    now = now.addSecs(120);
    home.takeToday();
    EXPECT_EQ(home.today(), (Day{2024, 8, 2}));
    EXPECT_EQ(changed.count(), 1);
}

// Years of papers: the home's first content reads the few rows it shows and counts the rest,
// and shows what the whole list would: the first rows in order (papers of one day as stored),
// the count of everything that comes up and of the documents due.
TEST_F(HomeScreenModelTest, FirstContentOverYearsOfDocumentsReadsOnlyTheRowsItShows)
{
    TestClock clock{QDateTime(QDate(2024, 8, 1), QTime(9, 0))};
    HomeDeps deps;
    deps.clock = &clock;
    {
        // Texts, tables and code the first model loads, so that what is counted below is the store's.
        auto none = DataStore::inMemory();
        HomeScreenModel warm(none.get(), nullptr, deps);
        warm.cardSubtitle(QStringLiteral("documents"));
    }
    const QString path = env.path(QStringLiteral("years.store"));
    constexpr int kDocuments = 3000;
    {
        QString error;
        auto store = DataStore::open(path, &error);
        ASSERT_TRUE(store) << error.toStdString();
        const QString note(600, u'记');
        for (int i = 0; i < kDocuments; ++i) {
            // Three to a day over years gone by, then one a day ahead, every kind of level among them.
            const Day expiry = i < 2400 ? today.adding(-2000 + i / 3) : today.adding(i - 2400);
            store->context().insert(std::make_shared<Document>(
                i + 1, i % 4 == 0 ? QStringLiteral("passport") : QStringLiteral("id_card"), QStringLiteral("证件 %1").arg(i + 1),
                QStringLiteral("E1"), QString(), std::nullopt, expiry.dayNumber(), note, std::nullopt,
                QDateTime::currentDateTime(), QDateTime::currentDateTime(), std::nullopt));
        }
        store->context().insert(makeReminder(1, QStringLiteral("明天"), today.adding(1), QStringLiteral("NONE")));
        ASSERT_TRUE(store->save());
    }
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 4'000'000);

    QString error;
    auto store = DataStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const qint64 before = fileBytesReadSoFar();
    ASSERT_GE(before, 0);
    HomeScreenModel home(store.get(), nullptr, deps);
    const QString documents = home.cardSubtitle(QStringLiteral("documents"));
    // The papers of the coming half-year are looked at for their kind; the years before are not read.
    EXPECT_LT(fileBytesReadSoFar() - before, size / 10);

    const auto all = upcomingList(*store, today, std::nullopt, {});
    QStringList shown;
    QStringList first;
    for (const auto &row : home.upcoming())
        shown << row.id;
    for (qsizetype i = 0; i < all.size() && i < HomeScreenModel::kUpcomingShown; ++i)
        first << all[i].id;
    EXPECT_EQ(shown, (QStringList{"d1", "d2", "d3", "d4", "d5", "d6"}));
    EXPECT_EQ(shown, first);
    EXPECT_EQ(home.upcomingRows().size(), HomeScreenModel::kUpcomingShown);
    EXPECT_EQ(home.setupLine(), QStringLiteral("今天有 %1 件事值得留意。").arg(all.size()));
    const auto due = std::count_if(all.begin(), all.end(), [](const Upcoming &row) { return row.kind == u"document"; });
    // The expired ones, every paper within a month, and passports within half a year.
    EXPECT_EQ(due, 2400 + 31 + 38);
    EXPECT_EQ(documents, QStringLiteral("%1 份档案 · %2 份即将到期").arg(kDocuments).arg(due));
}

// The brief section's states and when a generation starts, over a switchable key and consent.
TEST_F(HomeScreenModelTest, BriefingStatesAndGenerationRules)
{
    auto store = DataStore::inMemory();
    store->context().insert(makeDocument(1, "passport", "护照", today.adding(10)));
    store->context().insert(makeDocument(2, "id_card", "身份证", today.adding(3)));
    store->context().insert(std::make_shared<Reminder>(3, QStringLiteral("交房租"), QString(), today.adding(1).dayNumber(),
                                                       QString(), false, std::nullopt, QDateTime::currentDateTime()));
    store->context().insert(std::make_shared<BriefingRecord>(
        today.adding(-1), QStringLiteral(R"({"headline":"昨天","items":[]})")));
    store->save();

    bool key = false, consent = false;
    int starts = 0;
    std::optional<QString> failure;
    std::function<void(std::optional<QString>)> finish;
    TestToasts toasts;
    QList<bool> forced;
    HomeDeps env;
    env.hasApiKey = [&] { return key; };
    env.aiConsent = [&] { return consent; };
    env.toasts = &toasts;
    env.generateBrief = [&](bool force, std::function<void(std::optional<QString>)> done) {
        ++starts;
        forced << force;
        finish = std::move(done);
    };
    Navigator nav(NavigatorDeps{});
    QList<Route> routes;
    QObject::connect(&nav, &Navigator::goRequested, [&](const Route &route) { routes << route; });
    HomeScreenModel home(store.get(), &nav, env);
    home.setToday(today);

    // No key: the setup prompt counts the whole list (yesterday's brief is no brief) and opens
    // the model services.
    EXPECT_EQ(home.briefingState(), QStringLiteral("setup"));
    EXPECT_EQ(home.setupLine(), QStringLiteral("今天有 3 件事值得留意。"));
    home.openModelSetup();
    EXPECT_EQ(routes, QList<Route>{Route::make(Route::Case::model)});
    home.generateBrief(false);
    EXPECT_EQ(starts, 0);

    // A key without consent: no generation, the empty text, no refresh.
    key = true;
    EXPECT_EQ(home.briefingState(), QStringLiteral("empty"));
    EXPECT_FALSE(home.canBrief());
    home.generateBrief(false);
    home.generateBrief(true);
    EXPECT_EQ(starts, 0);

    // With both, one automatic run at a time; its failure is silent.
    consent = true;
    home.generateBrief(false);
    home.generateBrief(true);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(home.briefingState(), QStringLiteral("loading"));
    finish(QStringLiteral("超时"));
    EXPECT_FALSE(home.loading());
    EXPECT_TRUE(toasts.shown.isEmpty());
    EXPECT_EQ(home.briefingState(), QStringLiteral("empty"));

    // A refresh the user asked for reports its failure.
    home.generateBrief(true);
    finish(QStringLiteral("简报格式错误"));
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("简报生成失败：简报格式错误")});

    // One with nothing in it (kept by an older version) is none.
    store->context().insert(std::make_shared<BriefingRecord>(today, QStringLiteral(R"({"headline":"","items":[]})")));
    store->save();
    ASSERT_EVENTUALLY_EQ(home.briefingState(), QStringLiteral("empty"));
    store->context().remove(store->first<BriefingRecord>(BriefingRecord::q(BriefingRecord::f_date) == today.dayNumber()));

    // Today's brief shows; only a forced refresh runs again.
    store->context().insert(std::make_shared<BriefingRecord>(
        today, QStringLiteral(R"({"headline":"","items":[{"title":"交房租","detail":"","prompt":"提醒我"}]})")));
    store->save();
    ASSERT_EVENTUALLY_EQ(home.briefingState(), QStringLiteral("brief"));
    EXPECT_TRUE(home.briefingHeadline().isEmpty());
    ASSERT_EQ(home.briefingItems().size(), 1);
    home.generateBrief(false);
    EXPECT_EQ(starts, 2);
    home.generateBrief(true);
    EXPECT_EQ(forced, (QList<bool>{false, true, true}));
    finish(std::nullopt);

    // The end of a run reads the brief alone: what was saved meanwhile comes with the saves.
    home.generateBrief(true);
    QSignalSpy upcoming(&home, &HomeScreenModel::upcomingChanged);
    store->context().insert(std::make_shared<Reminder>(4, QStringLiteral("取快递"), QString(), today.dayNumber(), QString(),
                                                       false, std::nullopt, QDateTime::currentDateTime()));
    store->save();
    finish(std::nullopt);
    EXPECT_EQ(upcoming.count(), 0);
    EXPECT_EQ(home.briefingState(), QStringLiteral("brief"));
    ASSERT_EVENTUALLY_EQ(upcoming.count(), 1);

    // No upcoming rows: the other count line.
    auto none = DataStore::inMemory();
    HomeScreenModel empty(none.get(), nullptr, HomeDeps{});
    EXPECT_EQ(empty.setupLine(), QStringLiteral("今天没有需要特别留意的事。"));
}

TEST(SystemPresenterTest, EncodesRecipientAndBodyAndReportsMissingHandlers)
{
    EXPECT_EQ(SystemPresenter::smsAddress(QStringLiteral("+86 138 0000 0000"), QStringLiteral("a&b=c?d+e 你")),
              QStringLiteral("sms:+8613800000000?body=a%26b%3Dc%3Fd%2Be%20%E4%BD%A0"));
    EXPECT_TRUE(SystemPresenter::smsAddress(QStringLiteral("123&body=x"), "hi").isEmpty());
    EXPECT_TRUE(SystemPresenter::mailAddress(QStringLiteral("a@b.org?cc=c@d.org"), "s", "b").isEmpty());
    EXPECT_TRUE(SystemPresenter::mailAddress(QStringLiteral("a@b.org"), QStringLiteral("x&body=y"), "")
                    .endsWith(QStringLiteral("subject=x%26body%3Dy&body=")));

    auto opener = std::make_shared<TestAddressOpener>();
    SystemPresenter presenter(opener);
    EXPECT_EQ(presenter.composeSMS(QStringLiteral("10086"), QStringLiteral("hi")),
              QStringLiteral("已在「信息」中打开并填好内容，等待用户发送。"));
    opener->schemes = QStringList();
    try {
        presenter.composeEmail(QStringLiteral("a@b.org"), "s", "b");
        FAIL() << "no handler must fail";
    } catch (const ToolError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法打开邮件应用"));
    }
    EXPECT_EQ(opener->opened.size(), 1);
}

class PermissionsTest : public OndravaTest
{
};

TEST_F(PermissionsTest, StatesFollowGrantAndRequestedFlag)
{
    TestPermissionProbe probe;
    probe.grantedSet = {DesktopPermission::accessibility, DesktopPermission::downloads};
    PermissionsMonitor monitor(&probe);
    EXPECT_EQ(monitor.state(DesktopPermission::accessibility), PermissionState::granted);
    // The Downloads folder is not looked at before the first request.
    EXPECT_EQ(monitor.state(DesktopPermission::downloads), PermissionState::notDetermined);
    monitor.request(QStringLiteral("screenRecording"));
    EXPECT_EQ(monitor.state(DesktopPermission::screenRecording), PermissionState::denied);
    EXPECT_TRUE(appDefaults().value(QStringLiteral("permission.screenRecording.requested")).toBool());
    monitor.request(QStringLiteral("downloads"));
    EXPECT_EQ(monitor.state(DesktopPermission::downloads), PermissionState::granted);

    QSignalSpy spy(&monitor, &PermissionsMonitor::statesChanged);
    monitor.refresh();
    EXPECT_EQ(spy.count(), 0);
    monitor.start();
    monitor.start();
    monitor.stop();
    EXPECT_FALSE(monitor.polling());
}

class TrayDashboardContentTest : public OndravaTest
{
};

TEST_F(TrayDashboardContentTest, RowsLabelsAndKeyboard)
{
    auto store = DataStore::inMemory();
    store->context().insert(makeDocument(1, "id_card", "驾照", today.adding(-40)));
    store->save();
    int toolRuns = 0;
    TrayDashboardDeps env;
    env.tools = [&] {
        return QList<TrayTool>{{"menuBar", "", "托盘", true, "⌃⌥T", {}},
                                  {"calculator", "plus", "计算器", false, "", [&] { ++toolRuns; }},
                                  {"clipboard", "doc", "剪贴板", true, "", {}}};
    };
    TrayDashboardContent menu(store.get(), nullptr, env, today);
    const auto items = menu.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toMap().value("trailing").toString(), QStringLiteral("已过期 40 天"));
    EXPECT_EQ(items[1].toMap().value("trailing").toString(), QStringLiteral("已关闭"));
    EXPECT_EQ(items[2].toMap().value("trailing").toString(), QStringLiteral("未设置"));

    EXPECT_FALSE(menu.activateSelection());
    menu.moveSelection(-1);
    EXPECT_EQ(menu.selection(), 2);
    menu.moveSelection(1);
    EXPECT_EQ(menu.selection(), 0);
    menu.moveSelection(1);
    EXPECT_TRUE(menu.activateSelection());
    EXPECT_EQ(toolRuns, 1);
}

TEST(OwnBirthdayTest, ABirthdayWithoutYearStillComesUp)
{
    const auto own = selfBirthday({{QStringLiteral("self_birthday"), QStringLiteral("--03-05")},
                                   {QStringLiteral("birth_year"), QStringLiteral("1990")}});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->month, 3);
    EXPECT_EQ(own->day, 5);
    EXPECT_FALSE(own->year); // the stored text has no year; "birth_year" is not mixed in
    EXPECT_FALSE(selfBirthday({{QStringLiteral("self_birthday"), QStringLiteral("1990-13-01")}}));
}
