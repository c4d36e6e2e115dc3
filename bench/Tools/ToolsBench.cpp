// The read tools over a store of 100,000 records; each call should stay under 10 ms.
#include "DataStore.h"
#include "DataTools.h"
#include "NativeTools.h"
#include "PersonRef.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

namespace {

// Names without digits, so that they are looked up as names rather than read as numbers.
QString letters(int n)
{
    QString out;
    // The digits of n in base 26, with a as zero, come out lowest first, so each is prepended:
    // 1999 yields x, then y, then c, giving "cyx". Different positive numbers give different
    // names, and zero gives an empty string.
    for (; n > 0; n /= 26)
        out.prepend(QChar(u'a' + n % 26));
    return out;
}

struct Fixture
{
    // Declared before the tools, which are built from a raw pointer to it, so that the store is
    // destroyed after them.
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    ToolList tools;

    Fixture()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // The offsets i % 3650 run from 0 to 3649 days after this one, which puts 21 or 22 of the
        // 80,000 expenses on each day.
        const Day start = *Day::make(2015, 1, 1);
        // 80,000 expenses over ten years, 18,000 reminders (100 still open), 2,000 people.
        for (int i = 1; i <= 80000; ++i)
            store->context().insert(std::make_shared<ExpenseRecord>(i, 10 + i % 300, QStringLiteral("餐饮"), QString(),
                                                                    start.adding(i % 3650), now));
        for (int i = 1; i <= 18000; ++i)
            store->context().insert(std::make_shared<Reminder>(i, QStringLiteral("提醒%1").arg(i), QString(),
                                                               start.adding(i % 3650).dayNumber(), QStringLiteral("NONE"),
                                                               i % 180 != 0, std::nullopt, now));
        for (int i = 1; i <= 2000; ++i)
            store->context().insert(std::make_shared<Person>(i, QStringLiteral("亲友") + letters(i), QString(), std::nullopt,
                                                             std::nullopt, std::nullopt, QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
                                                             QString(), now, QString(), QString(), QString(), QString(), false, QString()));
        store->save();
        store->raiseSequences();
        DataToolDeps services;
        services.store = store.get();
        // A pinned day inside the seeded range keeps results that depend on today the same
        // whenever the benchmark runs.
        services.today = [] { return *Day::make(2024, 6, 15); };
        tools = dataTools(services);
    }

    // Returns a reference into the list, valid while the list is unchanged. An unknown name aborts
    // the process, so a renamed tool cannot be measured as something else.
    const Tool &tool(const QString &name) const
    {
        for (const auto &t : tools) {
            if (t.name == name)
                return t;
        }
        std::abort();
    }
};

Fixture &fixture()
{
    // Built on the first call, which comes from a running benchmark and so after main has set up
    // the application. The callers reach it before their timed loops, which keeps the filling out
    // of the results.
    static Fixture f;
    return f;
}

void runRead(benchmark::State &state, const QString &name, const JSONObject &args)
{
    const Tool &tool = fixture().tool(name);
    for (auto _ : state) {
        // Blocks until the coroutine has finished, so one iteration covers the whole tool run and
        // not just its start.
        QString text = QCoro::waitFor(tool.run(args, ToolContext{}));
        benchmark::DoNotOptimize(text);
    }
}

void BM_ListReminders(benchmark::State &state)
{
    runRead(state, QStringLiteral("list_reminders"), {});
}

void BM_FinanceSummaryOfAMonth(benchmark::State &state)
{
    // The month has 31 days with 22 expenses each, so 682 of the 80,000 fall inside it.
    runRead(state, QStringLiteral("get_finance_summary"), {{"month", "2020-03"}});
}

void BM_FindPersonByName(benchmark::State &state)
{
    DataStore &store = *fixture().store;
    for (auto _ : state) {
        Recipient recipient = resolveRecipient(QStringLiteral("亲友") + letters(1999), store, nullptr);
        benchmark::DoNotOptimize(recipient);
    }
}

// A Latin word that no name holds runs every pass, the pinyin one over all 2,000 people.
void BM_ResolvePersonWordByPinyin(benchmark::State &state)
{
    // Fetched once outside the loop, so only the matching is timed.
    const auto people = fixture().store->all<Person>();
    for (auto _ : state) {
        auto found = PersonRef::resolve(QStringLiteral("zzqq"), people);
        benchmark::DoNotOptimize(found);
    }
}

void BM_ListPeople(benchmark::State &state)
{
    runRead(state, QStringLiteral("list_people"), {});
}

} // namespace

BENCHMARK(BM_ListReminders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinanceSummaryOfAMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPersonByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolvePersonWordByPinyin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPeople)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
