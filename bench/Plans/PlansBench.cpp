// Repayment plan arithmetic: a long loan schedule with prepayments and rate changes must stay
// under 2 ms, and the items and totals the home screen, tray and repayments list rebuild on
// every change must stay under one 16 ms frame.
#include "DataStore.h"
#include "LoanCalc.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanTotals.h"
#include "RecordNumbers.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Passed to every calculation that needs a current date, which keeps the workload the same from
// run to run.
const Day kToday{2026, 6, 15};

// Grouped by kind, not sorted by period: the rate change at 60 comes after the prepayment at 350.
std::vector<LoanCalc::Event> longLoanEvents()
{
    std::vector<LoanCalc::Event> events;
    for (int i = 0; i < 12; ++i)
        events.push_back(LoanCalc::Event::prepay(20 + i * 30, 2'000'000, i % 2 ? LoanCalc::PrepayMode::Shorten : LoanCalc::PrepayMode::Reduce));
    events.push_back(LoanCalc::Event::rateChange(60, QStringLiteral("3.85")));
    events.push_back(LoanCalc::Event::rateChange(180, QStringLiteral("3.1")));
    events.push_back(LoanCalc::Event::rateChange(300, QStringLiteral("2.9")));
    return events;
}

void LoanSchedule600WithEvents(benchmark::State &state)
{
    const LoanCalc::Params params{300'000'000, 600, QStringLiteral("4.2"), LoanCalc::Method::EqualPayment, Day{2024, 1, 20},
                                  std::nullopt, std::nullopt};
    // Events and parameters are built once outside the loop, so only the schedule computation is
    // timed.
    const auto events = longLoanEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoanCalc::compute(params, events));
}
BENCHMARK(LoanSchedule600WithEvents)->Unit(benchmark::kMillisecond);

// Keeps the records it reads back from the store in two lists, so the timed loop works on memory
// alone and makes no store query.
struct Store
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    QList<std::shared_ptr<PlanRecord>> plans;
    QList<std::shared_ptr<PlanEntryRecord>> entries;

    // Only inserts; the constructor saves once after all plans are in. Numbers are assigned when a
    // record is made, so entries can refer to `record->id()` before that save.
    void plan(const char *kind, const QString &params, const std::vector<std::tuple<const char *, int, qint64, QString>> &rows)
    {
        auto record = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QString::fromLatin1(kind), QStringLiteral("计划"),
                                                   params, std::nullopt, false);
        store->context().insert(record);
        for (const auto &[type, period, amount, data] : rows) {
            // The date is the period counted back from today, so period 30 is dated 2026-05-16 and
            // higher periods get earlier dates. A card's statement and payment for one period
            // share a date.
            auto entry = std::make_shared<PlanEntryRecord>(nextRecordNumber<PlanEntryRecord>(), record->id(), QString::fromLatin1(type),
                                                           period, kToday.adding(-period), amount, data, QDateTime::currentDateTimeUtc());
            store->context().insert(entry);
        }
    }

    Store()
    {
        // Ten loans with five events each: prepayments at periods 30, 110 and 190, rate changes at
        // 70 and 150.
        for (int i = 0; i < 10; ++i) {
            std::vector<std::tuple<const char *, int, qint64, QString>> events;
            for (int e = 0; e < 5; ++e)
                events.emplace_back(e % 2 ? "rate" : "prepay", 30 + e * 40, 1'000'000, e % 2 ? R"({"rate":"3.5"})" : R"({"mode":"reduce"})");
            plan("loan", QStringLiteral(R"({"principal":150000000,"months":360,"rate":"4.1","firstDate":"2020-01-10","autoDebit":false})"),
                 events);
        }
        // Five cards with 24 statements, each matched by a payment of the same amount, such as
        // 300001 for period 1. That gives 48 entries a card.
        for (int i = 0; i < 5; ++i) {
            std::vector<std::tuple<const char *, int, qint64, QString>> bills;
            for (int p = 1; p <= 24; ++p) {
                bills.emplace_back("statement", p, 300000 + p, QStringLiteral("{}"));
                bills.emplace_back("paid", p, 300000 + p, QStringLiteral("{}"));
            }
            plan("card", QStringLiteral(R"({"startMonth":"2024-06","statementDay":5,"dueDay":25})"), bills);
        }
        // Five more plans with one repayment each bring the store to 20 plans and 295 entries (50
        // + 240 + 5).
        for (int i = 0; i < 5; ++i)
            plan("iou", QStringLiteral(R"({"direction":"borrow","principal":2400000,"method":"equal_payment","months":24,"firstDate":"2025-09-01","rate":"3"})"),
                 {{"repay", 1, 500000, QStringLiteral("{}")}});
        store->save();
        // Read after the save, so both lists hold the complete set.
        plans = store->all<PlanRecord>();
        entries = store->all<PlanEntryRecord>();
    }
};

void ItemsAndTotalsOfTwentyPlans(benchmark::State &state)
{
    // Static because the benchmark library may call this function several times while it settles
    // on an iteration count; the store is filled only once.
    static Store fixture;
    for (auto _ : state) {
        // Repeated in every iteration, since making the items is part of the rebuild being
        // measured.
        const auto items = PlanRepository::makeItems(fixture.plans, fixture.entries, kToday);
        std::vector<std::pair<Plan, PlanSummary>> pairs;
        for (const auto &item : items) {
            // The summary is optional and is dereferenced below, so items without one are skipped,
            // as are inactive plans.
            if (item.summary && item.plan.isActive())
                pairs.emplace_back(item.plan, *item.summary);
        }
        benchmark::DoNotOptimize(PlanTotals::compute(pairs, kToday));
    }
}
BENCHMARK(ItemsAndTotalsOfTwentyPlans)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Runs before the application object exists, so the defaults are already in place when it is
    // constructed.
    TestEnvironment::installProcessDefaults();
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    // Comes after the application object, which takes Qt's own options out of the arguments first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
