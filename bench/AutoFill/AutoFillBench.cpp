// The fill panel's budgets over 2,000 documents, 2,000 people and a full profile (about
// 10,000 candidates): the hotkey to the panel shown (under 150 ms) and each search keystroke,
// matching and list update, on the GUI thread (under 16 ms).
#include "AutoFillController.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <benchmark/benchmark.h>

namespace {

FillSource bigSnapshot()
{
    static const QStringList relations{QStringLiteral("妈妈"), QStringLiteral("爸爸"), QStringLiteral("女儿"),
                                       QStringLiteral("同事"), QStringLiteral("朋友")};
    static const QStringList types{QStringLiteral("passport"), QStringLiteral("id_card"), QStringLiteral("visa"),
                                   QStringLiteral("driver_license")};
    FillSource source;
    for (int i = 0; i < 2000; ++i) {
        source.people.append({i + 1, QStringLiteral("张%1").arg(i), relations.at(i % relations.size()),
                              QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
                              QStringLiteral("北京市朝阳区建国路 %1 号").arg(i), QStringLiteral("张三%1").arg(i)});
        source.docs.append({i + 1, types.at(i % types.size()), QString(), QStringLiteral("E%1").arg(10000000 + i),
                            QStringLiteral("张三%1").arg(i), i % 3 ? std::optional<qint64>(i + 1) : std::nullopt});
    }
    source.profile = {{QStringLiteral("self_real_name"), QStringLiteral("李雷")},
                      {QStringLiteral("phone"), QStringLiteral("13912345678")},
                      {QStringLiteral("address"), QStringLiteral("上海市徐汇区漕溪北路 1 号")},
                      {QStringLiteral("email"), QStringLiteral("lilei@example.com")}};
    return source;
}

AutoFillEnvironment environment(const FillSource &source)
{
    AutoFillEnvironment env;
    env.loadSources = [source] { return std::optional<FillSource>(source); };
    env.language = [] { return QStringLiteral("zh"); };
    env.trusted = [] { return true; };
    env.captureTarget = [] { return FieldInserter::Target{}; };
    env.screen = [] { return QGuiApplication::primaryScreen(); };
    return env;
}

void BM_HotkeyToPanelShown(benchmark::State &state)
{
    const FillSource source = bigSnapshot();
    AutoFillController controller(environment(source));
    double worst = 0;
    double first = -1;
    double later = 0;
    int laterCount = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        controller.show(false);
        QCoreApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        // The first opening also creates the panel and builds the candidates; later ones reuse both.
        if (first < 0) {
            first = ms;
        } else {
            later += ms;
            ++laterCount;
        }
        state.SetIterationTime(ms / 1000);
        controller.hide();
        QCoreApplication::processEvents();
    }
    state.counters["candidates"] = double(controller.items().size());
    state.counters["worst_ms"] = worst;
    state.counters["first_ms"] = first;
    state.counters["later_mean_ms"] = laterCount ? later / laterCount : 0;
}
BENCHMARK(BM_HotkeyToPanelShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildCandidates(benchmark::State &state)
{
    const FillSource source = bigSnapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(FillSource::items(source.docs, source.people, source.profile, QStringLiteral("zh")));
}
BENCHMARK(BM_BuildCandidates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchKeystroke(benchmark::State &state)
{
    const FillSource source = bigSnapshot();
    AutoFillController controller(environment(source));
    controller.show(false);
    const QStringList typed{QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mam"), QStringLiteral("mama"),
                            QStringLiteral("mama "), QStringLiteral("mama h"), QStringLiteral("mama hu"),
                            QStringLiteral("mama huz"), QStringLiteral("妈妈 护照"), QStringLiteral("sfz"),
                            QStringLiteral("张1")};
    double worst = 0;
    for (auto _ : state) {
        for (const QString &query : typed) {
            QElapsedTimer timer;
            timer.start();
            controller.setQuery(query);
            QCoreApplication::processEvents();
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(worst / 1000);
        controller.setQuery(QString());
    }
    state.counters["worst_keystroke_ms"] = worst;
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment::installProcessDefaults();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
