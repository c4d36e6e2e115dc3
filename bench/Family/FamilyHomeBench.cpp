// The joined family screen over 2,000 family people, 2,000 private people and 10 members:
// building its model when the screen opens and again after a family sync, then the whole
// screen offscreen, timing the longest stall of the GUI thread while it scrolls and reloads.
#include "FamilyHomeFakes.h"

#include "JoinedFamilyModel.h"
#include "TestEnvironment.h"
#include "ThreadCpuTimer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

#include <sys/resource.h>


// Qt's hook table for tools: objects made are counted through it while tracing (a turn that
// makes many made delegates or other parts instead of reusing them).
extern Q_CORE_EXPORT quintptr qtHookData[];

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
        benchmark::DoNotOptimize(model.rowModel()->count());
    }
}
BENCHMARK(OpenJoinedFamily)->Unit(benchmark::kMillisecond);

void ReloadAfterSync(benchmark::State &state)
{
    LargeFamily family;
    JoinedFamilyModel model(&family.f.services);
    for (auto _ : state) {
        emit family.f.engine.changed();
        benchmark::DoNotOptimize(model.rowModel()->count());
    }
    state.counters["builds"] = model.builds();
}
BENCHMARK(ReloadAfterSync)->Unit(benchmark::kMillisecond);

// With FAMILY_BENCH_TRACE_MS set, every gap longer than that many milliseconds (wall or GUI
// thread CPU) is printed with its start and end on the monotonic clock (as perf record
// -k CLOCK_MONOTONIC stamps samples), its CPU time and what `traceWhere` says (the scroll
// position); each measure ends with the spread of CPU time over the turns that did something.
const double traceMs = qEnvironmentVariable("FAMILY_BENCH_TRACE_MS").toDouble();
std::function<QString()> traceWhere;

std::atomic<long> objectsMade = 0;

void countObjects()
{
    constexpr int addObjectHook = 3;
    qtHookData[addObjectHook] = reinterpret_cast<quintptr>(+[](QObject *) { ++objectsMade; });
}

rusage guiUsage()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage;
}

double usageMs(const timeval &t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

qint64 monotonicNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

// The longest gap between ticks of a 1 ms timer on the GUI thread while `work` runs; `work`
// gets the function that ends the measure. `longestCpu`, when given, gets the most CPU time
// the GUI thread itself spent in one gap: the screen's own work, whatever the machine's load.
double longestGap(const std::function<void(std::function<void()>)> &work, double *longestCpu = nullptr)
{
    QElapsedTimer gap;
    qint64 gapCpu = ThreadCpuTimer::nowNs();
    qint64 gapStart = monotonicNs();
    double longest = 0;
    QList<double> frameCpu; // the turns that did something, when tracing
    rusage usageBefore = guiUsage();
    long madeBefore = objectsMade;
    long frameWaits = 0; // waits inside those turns, beyond the one for the next event
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double wall = gap.nsecsElapsed() / 1e6;
        longest = std::max(longest, wall);
        gap.restart();
        const qint64 now = ThreadCpuTimer::nowNs();
        if (longestCpu)
            *longestCpu = std::max(*longestCpu, double(now - gapCpu) / 1e6);
        const qint64 end = monotonicNs();
        const rusage usage = guiUsage();
        // How often the GUI thread gave up the processor of its own accord (to wait for something).
        const long waits = usage.ru_nvcsw - usageBefore.ru_nvcsw;
        if (traceMs > 0 && now - gapCpu > 1'000'000) {
            frameCpu << double(now - gapCpu) / 1e6;
            frameWaits += std::max(0L, waits - 1);
        }
        if (traceMs > 0 && (wall > traceMs || double(now - gapCpu) / 1e6 > traceMs))
            fprintf(stderr, "gap %.2f ms (cpu %.2f: system %.1f; %ld waits, %ld preempted, %ld page faults, %ld objects made) from %lld.%09lld to %lld.%09lld at %s\n",
                    wall, double(now - gapCpu) / 1e6, usageMs(usage.ru_stime) - usageMs(usageBefore.ru_stime), waits,
                    usage.ru_nivcsw - usageBefore.ru_nivcsw, usage.ru_minflt - usageBefore.ru_minflt, objectsMade - madeBefore, gapStart / 1'000'000'000, gapStart % 1'000'000'000, end / 1'000'000'000, end % 1'000'000'000,
                    traceWhere ? qPrintable(traceWhere()) : "");
        usageBefore = usage;
        madeBefore = objectsMade;
        gapCpu = now;
        gapStart = end;
    });
    QEventLoop loop;
    gap.start();
    ticker.start();
    work([&loop] { loop.quit(); });
    loop.exec();
    if (traceMs > 0 && !frameCpu.isEmpty()) {
        std::sort(frameCpu.begin(), frameCpu.end());
        fprintf(stderr, "%lld turns over 1 ms of CPU: median %.2f ms, 90%% %.2f, 99%% %.2f; %ld waits inside them\n",
                qint64(frameCpu.size()), frameCpu[frameCpu.size() / 2], frameCpu[frameCpu.size() * 9 / 10],
                frameCpu[frameCpu.size() * 99 / 100], frameWaits);
    }
    return longest;
}

// The screen in a window of its own, over an engine that makes asynchronous parts between
// frames as the application's window does.
struct JoinedScene
{
    LargeFamily family;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *view = nullptr;
    QObject *flick = nullptr;

    // Time spent opening (not closing the scene before), wall and the GUI thread's CPU.
    double openMs = 0;
    double openCpuMs = 0;
    void open()
    {
        view = nullptr;
        window.reset();
        engine.reset();
        QElapsedTimer timer;
        timer.start();
        const ThreadCpuTimer cpu; // what the GUI thread itself spent, whatever the machine's load
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        engine->setIncubationController(window->incubationController());
        window->resize(520, 900);
        window->show();
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Ondrava.Family\n"
                          "JoinedFamilyScreen { objectName: \"view\"; width: 520; height: 900 }\n",
                          QUrl(QStringLiteral("qrc:/family-bench/Scene.qml")));
        view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("services"), QVariant::fromValue(&family.f.services)}}));
        if (!view)
            qFatal("%s", qPrintable(component.errorString()));
        view->setParentItem(window->contentItem());
        window->grabWindow();
        openMs = double(timer.nsecsElapsed()) / 1e6;
        openCpuMs = cpu.elapsedMs();
        flick = view->property("detailScrollProxy").value<QObject *>();
    }
    void settle(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// Opening the whole screen: its model, the rows it makes and the first frame. (Engine and
// window are new each time, so the QML types are loaded each time too; closing the one before
// is not counted.)
void OpenJoinedFamilyScreen(benchmark::State &state)
{
    JoinedScene joined;
    double cpu = 0;
    for (auto _ : state) {
        joined.open();
        benchmark::DoNotOptimize(joined.flick);
        state.SetIterationTime(joined.openMs / 1e3);
        cpu += joined.openCpuMs;
    }
    state.counters["gui_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(OpenJoinedFamilyScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The screen opened a second time in the same window and engine, as the application opens it.
void OpenJoinedFamilyScreenAgain(benchmark::State &state)
{
    JoinedScene joined;
    joined.open();
    QQmlComponent component(joined.engine.get());
    component.setData("import QtQuick\nimport Ondrava.Family\n"
                      "JoinedFamilyScreen { width: 520; height: 900 }\n",
                      QUrl(QStringLiteral("qrc:/family-bench/Again.qml")));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("services"), QVariant::fromValue(&joined.family.f.services)}}));
        if (!view) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        view->setParentItem(joined.window->contentItem());
        joined.window->grabWindow();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        delete view;
    }
}
BENCHMARK(OpenJoinedFamilyScreenAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// With FAMILY_BENCH_SHOTS naming a folder, the screen as its frames left it (drawn a part at a
// time) is saved there at several places while it scrolls down 120 points a frame, to compare
// the look before and after a change.
void shoot(JoinedScene &joined)
{
    const QString folder = qEnvironmentVariable("FAMILY_BENCH_SHOTS");
    if (folder.isEmpty())
        return;
    // The backdrop holds its first look, as with reduce motion, so that runs can be compared.
    const auto backdrops = [&joined](bool still) {
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("AmbientMesh"))
                item->setProperty("reduceMotion", still);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(joined.window->contentItem());
    };
    backdrops(true);
    joined.flick->setProperty("contentY", 0);
    joined.settle(100);
    for (int frame = 0;; ++frame) {
        const double end = joined.flick->property("contentHeight").toDouble() - joined.flick->property("height").toDouble();
        const double y = joined.flick->property("contentY").toDouble();
        if (frame % 50 == 0 || y >= end) {
            joined.settle(100);
            joined.window->screen()->grabWindow(joined.window->winId())
                .save(QStringLiteral("%1/at-%2.png").arg(folder).arg(qRound(y), 6, 10, QLatin1Char('0')));
        }
        if (y >= end)
            break;
        joined.flick->setProperty("contentY", std::min(y + 120, end));
        joined.settle(16);
    }
    backdrops(false);
    joined.flick->setProperty("contentY", 0);
    joined.settle(50);
}

// Scrolling from top to bottom, 120 points a frame, with a family sync's reload half-way.
void ScrollJoinedFamilyGuiGap(benchmark::State &state)
{
    JoinedScene joined;
    joined.open();
    shoot(joined);
    traceWhere = [&joined] { return QStringLiteral("contentY %1").arg(joined.flick->property("contentY").toDouble()); };
    double worst = 0;
    double worstCpu = 0;
    double reloadWorst = 0;
    for (auto _ : state) {
        joined.flick->setProperty("contentY", 0);
        joined.settle(50);
        const double scrolling = longestGap([&](std::function<void()> done) {
            auto *frames = new QTimer;
            frames->setInterval(16);
            QObject::connect(frames, &QTimer::timeout, [&, frames, done] {
                const double end = joined.flick->property("contentHeight").toDouble()
                    - joined.flick->property("height").toDouble();
                const double y = joined.flick->property("contentY").toDouble() + 120;
                joined.flick->setProperty("contentY", std::min(y, end));
                if (y >= end) {
                    frames->deleteLater();
                    done();
                }
            });
            frames->start();
        }, &worstCpu);
        const double reload = longestGap([&](std::function<void()> done) {
            emit joined.family.f.engine.changed();
            QTimer::singleShot(100, done);
        });
        worst = std::max(worst, scrolling);
        reloadWorst = std::max(reloadWorst, reload);
        state.SetIterationTime(std::max(scrolling, reload) / 1000);
    }
    traceWhere = nullptr;
    state.counters["scroll_gap_ms"] = worst;
    state.counters["scroll_gap_cpu_ms"] = worstCpu;
    state.counters["reload_gap_ms"] = reloadWorst;
}
BENCHMARK(ScrollJoinedFamilyGuiGap)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same measure over 300 ms with nothing to do: what the machine's load alone costs.
void IdleGuiGap(benchmark::State &state)
{
    double worst = 0;
    for (auto _ : state) {
        const double idle = longestGap([](std::function<void()> done) { QTimer::singleShot(300, done); });
        worst = std::max(worst, idle);
        state.SetIterationTime(idle / 1000);
    }
    state.counters["idle_gap_ms"] = worst;
}
BENCHMARK(IdleGuiGap)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    if (traceMs > 0)
        countObjects();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
