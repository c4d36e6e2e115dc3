// The fill panel's budgets over 2,000 documents, 2,000 people and a full profile (about
// 10,000 candidates): the hotkey to the panel shown (under 150 ms; the candidates follow from a
// worker) and each search keystroke, matching and list update, on the GUI thread (under 16 ms).
#include "AutoFillController.h"
#include "OwnerAuthenticator.h"
#include "TestEnvironment.h"
#include "ThreadCpuTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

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

AutoFillDeps environment(const FillSource &source)
{
    AutoFillDeps env;
    env.readSources = [source] { return QtFuture::makeReadyFuture(source); };
    env.language = [] { return QStringLiteral("zh"); };
    env.trusted = [] { return true; };
    env.captureTarget = [] { return FieldInserter::Target{}; };
    env.screen = [] { return QGuiApplication::primaryScreen(); };
    env.owner = std::make_shared<PolkitOwnerAuthenticator>(); // the application's, as it asks on showing
    return env;
}

// Until the candidates an opening asked for are listed.
void waitListed(AutoFillController &controller)
{
    while (controller.loading()) {
        QThread::usleep(200);
        QCoreApplication::processEvents();
    }
}

// As in the application: the panel is made at idle time after start, the candidates on the
// first opening, on a worker.
void BM_HotkeyToPanelShown(benchmark::State &state)
{
    const FillSource source = bigSnapshot();
    AutoFillController controller(environment(source));
    controller.prepare();
    QCoreApplication::processEvents();
    double worst = 0;
    double first = -1;
    double later = 0;
    int laterCount = 0;
    double listed = -1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        controller.show(false);
        QCoreApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (listed < 0) {
            waitListed(controller);
            listed = timer.nsecsElapsed() / 1e6;
        }
        worst = std::max(worst, ms);
        // Later openings reuse the candidates of the first.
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
    state.counters["first_listed_ms"] = listed;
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

// GUI time of a keystroke: the call that takes it and, when the matching runs on a worker, the
// event that shows its result (worst of either, in wall time and in the GUI thread's CPU time,
// which the machine's other load does not add to); also the wall time until the list shows the
// keystroke's matches.
// With `drawn` false the panel is never shown: matching and the list model's update only, without
// the view's text layout and the offscreen platform's software drawing.
void searchKeystrokes(benchmark::State &state, bool drawn)
{
    const FillSource source = bigSnapshot();
    AutoFillDeps env = environment(source);
    if (!drawn)
        env.screen = [] { return static_cast<QScreen *>(nullptr); };
    AutoFillController controller(env);
    controller.show(false);
    waitListed(controller);
    // Typing starts once the panel is drawn: its first frame is the showing's cost, which
    // BM_HotkeyToPanelShown measures, not the first keystroke's.
    QEventLoop shown;
    QTimer::singleShot(200, &shown, &QEventLoop::quit);
    shown.exec();
    const QStringList typed{QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mam"), QStringLiteral("mama"),
                            QStringLiteral("mama "), QStringLiteral("mama h"), QStringLiteral("mama hu"),
                            QStringLiteral("mama huz"), QStringLiteral("妈妈 护照"), QStringLiteral("sfz"),
                            QStringLiteral("张1")};
    double worst = 0;
    double worstCpu = 0;
    double worstWall = 0;
    const auto step = [&](auto &&work) {
        QElapsedTimer timer;
        timer.start();
        const ThreadCpuTimer cpu;
        work();
        worstCpu = std::max(worstCpu, cpu.elapsedMicros() / 1e3);
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    };
    for (auto _ : state) {
        for (const QString &query : typed) {
            QElapsedTimer wall;
            wall.start();
            step([&] {
                controller.setQuery(query);
                QCoreApplication::processEvents();
            });
            while (controller.matching()) {
                QThread::usleep(200);
                step([] { QCoreApplication::processEvents(); });
            }
            worstWall = std::max(worstWall, wall.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(worst / 1000);
        controller.setQuery(QString());
    }
    state.counters["worst_keystroke_ms"] = worst;
    state.counters["worst_keystroke_cpu_ms"] = worstCpu;
    state.counters["worst_until_shown_ms"] = worstWall;
}
void BM_SearchKeystroke(benchmark::State &state)
{
    searchKeystrokes(state, true);
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchKeystrokeListOnly(benchmark::State &state)
{
    searchKeystrokes(state, false);
}
BENCHMARK(BM_SearchKeystrokeListOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
