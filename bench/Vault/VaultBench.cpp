// The vault's figures:
// - unlocking over 3 vault records (Argon2id ops 3, 64 MiB): the GUI thread's longest gap
//   (a 1 ms timer) stays under 16 ms, and the unlock takes under 1.1x three direct derivations
//   made side by side in the same run;
// - 2,000 assets, 10,000 fields, 3,000 relations: the library opens under 300 ms and a search
//   keystroke costs under 16 ms;
// - laying out the graph of 300 related assets: under 16 ms.
#include "AppLanguage.h"
#include "AssetCrypto.h"
#include "AssetGraphModel.h"
#include "AssetLibraryModel.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "BenchMain.h"
#include "DataStore.h"
#include "GuiGap.h"
#include "ThreadTimes.h"
#include "Uid.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kAssets = 2000;
constexpr int kFields = 10000;
constexpr int kRelations = 3000;

std::unique_ptr<DataStore> library(int assets, int fields, int relations)
{
    auto store = DataStore::inMemory();
    static const char *const kinds[] = {"email", "social", "ai", "developer", "finance", "server", "apiKey", "other"};
    static const char *const types[] = {"recoveryEmail", "loginEmail", "signInWith", "phone", "twoFactor", "payment"};
    const QDateTime created(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 1; i <= assets; ++i) {
        auto asset = std::make_shared<AssetRecord>(i, QStringLiteral("账号 %1 service%2").arg(i).arg(i % 97));
        asset->setUid(newUid());
        asset->setKind(QString::fromLatin1(kinds[i % 8]));
        asset->setNotes(QStringLiteral("备注 %1").arg(i));
        asset->setTags(QStringLiteral("[\"工作\",\"t%1\"]").arg(i % 13));
        asset->setFavorite(i % 50 == 0);
        asset->setCreatedAt(created.addSecs(i));
        asset->setUpdatedAt(created.addSecs(i));
        store->context().insert(asset);
    }
    for (int i = 1; i <= fields; ++i) {
        const qint64 owner = 1 + (i - 1) % assets;
        const int slot = (i - 1) / assets;
        static const char *const fieldTypes[] = {"username", "email", "password", "url", "note"};
        auto field = std::make_shared<AssetFieldRecord>(
            i, owner, QStringLiteral("字段 %1").arg(slot),
            slot == 2 ? QStringLiteral("pp1:00000000:AAAA") : QStringLiteral("user%1@example.com").arg(owner),
            QString::fromLatin1(fieldTypes[slot % 5]));
        field->setUid(newUid());
        field->setSort(slot);
        store->context().insert(field);
    }
    for (int i = 1; i <= relations; ++i) {
        const qint64 from = 1 + (i * 7) % assets;
        const qint64 to = 1 + (i * 13 + 1) % assets;
        if (from == to)
            continue;
        auto relation = std::make_shared<AssetRelationRecord>(i, from, to, QString::fromLatin1(types[i % 6]), QString());
        relation->setUid(newUid());
        store->context().insert(relation);
    }
    store->save();
    return store;
}

void BM_UnlockThreeRecords(benchmark::State &state)
{
    const QString password = QStringLiteral("correct horse 电池");
    QList<AssetVault::VaultRecord> records;
    for (int i = 0; i < 3; ++i) {
        const QString id = AssetCrypto::hexString(AssetCrypto::randomBytes(4));
        records << AssetVault::VaultRecord{id, AssetCrypto::wrapVaultKey(id, AssetCrypto::randomKey(), password)};
    }
    AssetVault::Deps keys;
    keys.idleSeconds = 120;
    keys.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    AssetVault vault(keys);
    // Each iteration times an unlock and three direct derivations back to back; on a shared,
    // loaded machine single figures swing widely, so the median of the pairs' ratios counts.
    double worst = 0;
    QList<double> ratios, unlocks, directs;
    for (auto _ : state) {
        vault.lock();
        QElapsedTimer unlock;
        unlock.start();
        AssetVault::Outcome outcome = AssetVault::Outcome::locked;
        worst = std::max(worst, worstGapMs([&] { outcome = QCoro::waitFor(vault.unlock(password, records)); }));
        const double unlockMs = double(unlock.nsecsElapsed()) / 1e6;
        if (outcome != AssetVault::Outcome::done)
            state.SkipWithError("unlock failed");
        QElapsedTimer direct;
        direct.start();
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(AssetCrypto::deriveVaultKey(password, AssetCrypto::randomBytes(16),
                                                                 AssetCrypto::defaultOps, AssetCrypto::defaultMem));
        const double directMs = double(direct.nsecsElapsed()) / 1e6;
        unlocks << unlockMs;
        directs << directMs;
        ratios << (directMs > 0 ? unlockMs / directMs : 0);
    }
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
    };
    // The same timer with nothing to do for as long as an unlock took: what the machine allows.
    const double idle = worstGapMs([&] {
        QEventLoop loop;
        QTimer::singleShot(int(median(unlocks)), &loop, &QEventLoop::quit);
        loop.exec();
    });
    state.counters["worst_gap_ms"] = worst;
    state.counters["idle_gap_ms"] = idle;
    state.counters["unlock_ms"] = median(unlocks);
    state.counters["three_direct_ms"] = median(directs);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_UnlockThreeRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibraryOpens(benchmark::State &state)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    auto store = library(kAssets, kFields, kRelations);
    AssetRepository assets(*store);
    VaultDeps services;
    services.assets = &assets;
    services.store = store.get();
    int shown = 0;
    const ThreadTimes before = ThreadTimes::now();
    for (auto _ : state) {
        AssetLibraryModel model(services);
        shown = model.rowCount();
    }
    // Where the wall time goes: on the CPU, or waiting for one on a loaded machine.
    const ThreadTimes spent = ThreadTimes::now() - before;
    state.counters["cpu_ms"] = benchmark::Counter(double(spent.runningNs) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["runqueue_ms"] = benchmark::Counter(double(spent.waitingNs) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["shown"] = shown;
}
BENCHMARK(BM_LibraryOpens)->Unit(benchmark::kMillisecond);

void BM_LibrarySearchKeystroke(benchmark::State &state)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    auto store = library(kAssets, kFields, kRelations);
    AssetRepository assets(*store);
    VaultDeps services;
    services.assets = &assets;
    services.store = store.get();
    AssetLibraryModel model(services);
    // Typing a name letter by letter, then clearing it.
    const QStringList typed = {QStringLiteral("s"), QStringLiteral("se"), QStringLiteral("ser"), QStringLiteral("serv"),
                               QStringLiteral("service1"), QStringLiteral("service12"), QString()};
    qsizetype i = 0;
    for (auto _ : state)
        model.setQuery(typed.at(i++ % typed.size()));
}
BENCHMARK(BM_LibrarySearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_GraphLayout300(benchmark::State &state)
{
    QList<qint64> ids;
    QList<std::pair<qint64, qint64>> pairs;
    for (int i = 1; i <= 300; ++i)
        ids << i;
    for (int i = 1; i <= 450; ++i)
        pairs.append({1 + (i * 7) % 300, 1 + (i * 13 + 1) % 300});
    for (auto _ : state)
        benchmark::DoNotOptimize(AssetGraphModel::layout(ids, pairs));
}
BENCHMARK(BM_GraphLayout300)->Unit(benchmark::kMillisecond);

void BM_GraphScreenOpens300(benchmark::State &state)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    auto store = library(300, 1500, 450);
    AssetRepository assets(*store);
    VaultDeps services;
    services.assets = &assets;
    services.store = store.get();
    for (auto _ : state) {
        AssetGraphModel model(services);
        benchmark::DoNotOptimize(model.nodes().size());
    }
}
BENCHMARK(BM_GraphScreenOpens300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
