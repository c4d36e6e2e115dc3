// The joined family screen's model over 2,000 family people, 2,000 private people and 10
// members: building it when the screen opens, and building it again after a family sync.
#include "FamilyHomeFakes.h"

#include "JoinedFamilyModel.h"
#include "TestEnvironment.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

struct LargeFamily
{
    TestEnvironment env;
    HomeFixture f;

    LargeFamily()
    {
        for (int i = 1; i <= 4000; ++i) {
            const bool family = i % 2 == 0;
            f.addPerson(i, QStringLiteral("人%1").arg(i, 4, 10, QLatin1Char('0')),
                        family ? QStringLiteral("family") : QStringLiteral("personal"),
                        i % 3 == 0 ? QStringLiteral("妈妈") : QString());
            if (i % 4 == 0)
                f.addDocument(i, i);
        }
        f.store->save();
        for (int m = 0; m < 10; ++m) {
            const QString uid = QStringLiteral("m%1").arg(m);
            f.engine.memberList << f.member(uid, QStringLiteral("成员%1").arg(m),
                                            m % 2 ? std::optional<QString>(QStringLiteral("u%1").arg(2 * m + 2))
                                                  : std::nullopt);
            f.engine.deviceList << f.device(uid, uid + QStringLiteral("a")) << f.device(uid, uid + QStringLiteral("b"));
        }
        f.engine.selfMember = QStringLiteral("m0");
        for (int i = 0; i < 20; ++i)
            f.engine.pairs << MergePair{QStringLiteral("u%1").arg(2 * i + 1), QStringLiteral("u%1").arg(2 * i + 2)};
    }
};

void OpenJoinedFamily(benchmark::State &state)
{
    LargeFamily family;
    for (auto _ : state) {
        JoinedFamilyModel model(&family.f.services);
        benchmark::DoNotOptimize(model.rows().size());
    }
}
BENCHMARK(OpenJoinedFamily)->Unit(benchmark::kMillisecond);

void ReloadAfterSync(benchmark::State &state)
{
    LargeFamily family;
    JoinedFamilyModel model(&family.f.services);
    for (auto _ : state) {
        emit family.f.engine.changed();
        benchmark::DoNotOptimize(model.rows().size());
    }
    state.counters["builds"] = model.builds();
}
BENCHMARK(ReloadAfterSync)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
