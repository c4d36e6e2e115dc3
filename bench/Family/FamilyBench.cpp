// The same-person check right after joining a family of 2,000 people on a device that keeps
// 2,000 private people, beside a pass that only fetches the people and folds every name once.
// The check should stay within three times that pass.
#include "AppDefaults.h"
#include "DataStore.h"
#include "FamilyLocal.h"
#include "FamilyMerges.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPeople = 2000;
// One family person in ten is also kept privately, under the same legal name.
constexpr int kDuplicateEvery = 10;

std::shared_ptr<Person> person(qint64 id, const QString &uid, const QString &name, const QString &realName,
                               const QString &scope, int birthDay)
{
    auto p = std::make_shared<Person>(id, name, QString(), 1 + birthDay % 12, 1 + birthDay % 28, 1950 + birthDay % 50,
                                      QString(), QString(), QDateTime(), QString(), QString(), QString(), QString(),
                                      false, realName);
    p->setUid(uid);
    p->setScope(scope);
    return p;
}

struct Fixture
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    FamilyLocal local{appDefaults(), nullptr};

    Fixture()
    {
        qint64 id = 1;
        for (int i = 0; i < kPeople; ++i) {
            // Private names repeat often (妈妈, 爸爸 …) but with other birthdays, so names alone
            // find many candidates that the birthday then turns down.
            const QString realName = i % kDuplicateEvery == 0 ? QStringLiteral("家人%1").arg(i)
                                                              : QStringLiteral("私人%1").arg(i);
            store->context().insert(person(id++, QStringLiteral("p%1").arg(i), QStringLiteral("亲友%1").arg(i % 50),
                                           realName, QStringLiteral("personal"), i));
        }
        for (int i = 0; i < kPeople; ++i)
            store->context().insert(person(id++, QStringLiteral("f%1").arg(i), QStringLiteral("亲友%1").arg(i % 50),
                                           QStringLiteral("家人%1").arg(i), QStringLiteral("family"), i + 7));
        store->save();
    }

    // The device as it was right after joining: nothing seen, nothing asked.
    void forget()
    {
        for (const char *key : {"seenPeople", "mergeAsked", "mergedPrivate"})
            local.set(QString::fromLatin1(key), std::nullopt);
        store->deleteAll<InboxItem>();
        store->save();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CheckAfterJoining(benchmark::State &state)
{
    Fixture &f = fixture();
    std::size_t asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.forget();
        FamilyMerges merges(*f.store, f.local);
        state.ResumeTiming();
        asked = merges.check().size();
    }
    state.counters["asked"] = double(asked);
}

void BM_FoldEveryNameOnce(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QSet<QString> names;
        for (const auto &p : f.store->all<Person>()) {
            names.insert(p->name().trimmed().toLower());
            names.insert(p->realName().trimmed().toLower());
        }
        benchmark::DoNotOptimize(names);
    }
}

} // namespace

BENCHMARK(BM_CheckAfterJoining)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldEveryNameOnce)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
