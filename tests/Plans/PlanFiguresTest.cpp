#include "AppLanguage.h"
#include "DataStore.h"
#include "Eventually.h"
#include "PlanFigures.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanTotals.h"
#include "RecordNumbers.h"
#include "TestClock.h"
#include "TestEnvironment.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

const Day kFiguresDay{2024, 4, 10};

// The plans over a store in a file, so that the figures are worked out on a worker.
class PlanFiguresTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        QString error;
        store = DataStore::open(DataStore::defaultPath(), &error);
        ASSERT_TRUE(store) << error.toStdString();
        repo = std::make_unique<PlanRepository>(*store, nullptr);
    }
    void TearDown() override
    {
        repo.reset();
        store.reset();
        OndravaTest::TearDown();
    }

    qint64 addPlan(const QString &params, const char *title, const char *kind = "loan")
    {
        auto plan = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QString::fromLatin1(kind),
                                                 QString::fromUtf8(title), params, std::nullopt, false);
        store->context().insert(plan);
        EXPECT_TRUE(store->save());
        return plan->id();
    }
    // Three monthly periods of ¥1 from `first`.
    static QString loanFrom(const char *first)
    {
        return QStringLiteral(R"({"principal":300,"months":3,"rate":"0","firstDate":"%1","autoDebit":false})")
            .arg(QLatin1String(first));
    }

    const LanguageOverride chinese{QStringLiteral("zh")};
    TestClock clock{kFiguresDay};
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PlanRepository> repo;
};

} // namespace

// What the screens read agrees with each plan's schedule worked out directly.
TEST_F(PlanFiguresTest, AgreeWithTheSchedulesWorkedOutDirectly)
{
    const qint64 ended = addPlan(loanFrom("2024-01-10"), "已还清");
    for (int period = 1; period <= 3; ++period)
        repo->markPaid(ended, period, kFiguresDay);
    const qint64 dueToday = addPlan(loanFrom("2024-02-10"), "今天到期");
    for (int period = 1; period <= 2; ++period)
        repo->markPaid(dueToday, period, kFiguresDay);
    const qint64 skipped = addPlan(loanFrom("2024-02-20"), "跳过一月");
    repo->markPaid(skipped, 2, kFiguresDay);
    addPlan(QStringLiteral(R"({"direction":"lend","principal":50000,"startDate":"2024-01-01"})"), "借给小王", "iou");
    addPlan(QStringLiteral(R"({"principal":"abc"})"), "坏贷款");
    addPlan(QStringLiteral("{}"), "新东西", "bond");

    PlanFigures figures(*store, clock);
    // Read at once: the first reading is waited for, never shown blank.
    const PlanFigures::Items &items = figures.items();
    const auto direct = repo->items(kFiguresDay);
    ASSERT_EQ(items.size(), direct.size());
    std::vector<std::pair<Plan, PlanSummary>> active;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].plan.title.toStdString());
        EXPECT_EQ(items[i].plan, direct[i].plan);
        EXPECT_EQ(items[i].entries, direct[i].entries);
        EXPECT_EQ(items[i].kind, direct[i].kind);
        EXPECT_EQ(items[i].summary, direct[i].summary);
        EXPECT_EQ(items[i].error, direct[i].error);
        if (direct[i].plan.isActive() && direct[i].summary)
            active.emplace_back(direct[i].plan, *direct[i].summary);
    }
    EXPECT_EQ(figures.day(), kFiguresDay);

    const PlanTotals::Totals expected = PlanTotals::compute(active, kFiguresDay);
    const PlanTotals::Totals totals = figures.totals(kFiguresDay);
    // The ended plan counts in nothing; the month holds today's ¥1 and the skipped plan's overdue one.
    EXPECT_EQ(totals.count, 3);
    EXPECT_EQ(totals.overdue, 1);
    EXPECT_EQ(totals.lent, 50000);
    ASSERT_TRUE(totals.next);
    EXPECT_EQ(totals.next->first.id, dueToday);
    EXPECT_EQ(totals.monthDue, expected.monthDue);
    EXPECT_EQ(totals.debt, expected.debt);
    EXPECT_EQ(figures.monthLine(kFiguresDay, QStringLiteral("zh")), monthSummaryLine(expected, QStringLiteral("zh")));
    EXPECT_TRUE(figures.monthLine(kFiguresDay, QStringLiteral("zh")).contains(QStringLiteral("下一笔 4/10 今天到期 ¥1.00")));
}

// A save of a plan or of a payment, and a new day, give new figures.
TEST_F(PlanFiguresTest, FollowThePlansSavesAndTheDay)
{
    const qint64 loan = addPlan(loanFrom("2024-04-10"), "房贷");
    PlanFigures figures(*store, clock);
    ASSERT_EQ(figures.items().size(), 1u);
    int changes = 0;
    QObject::connect(&figures, &PlanFigures::changed, [&] { ++changes; });

    repo->markPaid(loan, 1, kFiguresDay);
    ASSERT_EVENTUALLY(changes >= 1);
    ASSERT_EQ(figures.items().front().entries.size(), 1u);
    addPlan(loanFrom("2024-05-01"), "车贷");
    ASSERT_EVENTUALLY(figures.items().size() == 2u);

    const int before = changes;
    clock.setToday(Day{2024, 5, 2});
    (void)figures.items();
    ASSERT_EVENTUALLY(figures.day() == (Day{2024, 5, 2}));
    EXPECT_GT(changes, before);
}

// A worker pool that has not begun the first reading when a screen asks hands it to the asking
// thread, whose wait then runs the reading's continuation itself: the figures are still read,
// and no change is told from inside the asking screen's read.
TEST_F(PlanFiguresTest, AFirstReadingThePoolHasNotBegunIsReadOnTheAskingThread)
{
    addPlan(loanFrom("2024-04-10"), "房贷");
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore release;
    QSemaphore busy;
    // The pool's one thread is held, so the reading waits in its queue.
    pool.start([&] {
        busy.release();
        release.acquire();
    });
    const auto restore = qScopeGuard([&] {
        release.release();
        pool.waitForDone();
        pool.setMaxThreadCount(threads);
    });
    busy.acquire();

    PlanFigures figures(*store, clock);
    int changes = 0;
    QObject::connect(&figures, &PlanFigures::changed, [&] { ++changes; });
    ASSERT_EQ(figures.items().size(), 1u);
    EXPECT_EQ(figures.items().front().plan.title, QStringLiteral("房贷"));
    EXPECT_EQ(figures.day(), kFiguresDay);
    EXPECT_EQ(changes, 0);
}
