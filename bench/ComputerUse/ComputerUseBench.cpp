// The computer-use driver against a window of 1,500 elements on an X server, bus and window
// manager of its own: reading the window next to a bare walk of the same tree that reads only
// roles and children (goal: under 3x), and the longest the GUI thread stalls while a session
// reads the window, clicks and types 500 characters (goal: 16 ms), wall time and the thread's
// own busy time apart.
#include "AXDriver.h"
#include "ComputerUseSession.h"
#include "GuiGap.h"
#include "PrivateDisplay.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

#undef signals
#include <atspi/atspi.h>

#include <memory>

namespace {

// Both benchmarks share one private desktop, built when first asked for and torn down at process
// exit; if it could not be built, each reports the reason and skips. The first alternates a
// libatspi walk with the driver's read of the same window, both starting from the process id
// alone. The second gives a fresh session each round a fixed order of tool calls, because the ids
// for clicking and typing are parsed out of the listing that the read returns. Coroutines are
// waited for in a nested event loop, so the GUI thread keeps turning meanwhile.
const int kElements = 1500;

// Xvfb, a session bus and openbox of the benchmark's own, and the target showing its window;
// this process talks to them through DISPLAY and DBUS_SESSION_BUS_ADDRESS.
struct Desktop
{
    // Declared first so that it is destroyed last: the destructor body has ended the display's
    // clients by then.
    PrivateDisplay display;
    QProcess bus;
    QProcess windowManager;
    QProcess target;
    QString problem;

    Desktop()
    {
        if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            problem = QStringLiteral("needs Xvfb and openbox");
            return;
        }
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        QByteArray address;
        // The address can arrive in pieces, so output is gathered up to the newline. The 10 s
        // limit applies to each wait, not to the whole loop.
        while (!address.contains('\n') && bus.waitForReadyRead(10000))
            address += bus.readAllStandardOutput();
        // Both variables must be set before systemEnvironment() is copied below, since the copy is
        // a snapshot and the children find the private display and bus through it.
        qputenv("DISPLAY", display.name().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        auto environment = QProcessEnvironment::systemEnvironment();
        // main() may have put "offscreen" into this process's environment; the children's copy
        // overrides it so that the target opens a real X window. The next variable makes Qt
        // publish its accessibility tree without waiting for an assistive tool to be announced.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        windowManager.setProcessEnvironment(environment);
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // Nothing is read back from openbox, so a fixed wait gives it time to take over the
        // display before the target shows its window.
        QThread::msleep(1500);
        target.setProcessEnvironment(environment);
        target.start(QStringLiteral(CU_TARGET), {QStringLiteral("many"), QString::number(kElements)});
        QByteArray said;
        while (!said.contains("READY") && target.waitForReadyRead(20000))
            said += target.readAllStandardOutput();
        if (!said.contains("READY"))
            problem = QStringLiteral("the target did not start");
    }
    ~Desktop()
    {
        // Reverse of the start order, so the bus outlives the processes that use it. A process
        // that was never started passes through both calls without effect.
        for (QProcess *process : {&target, &windowManager, &bus}) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
};

Desktop &desktop()
{
    // Built on the first call, which comes from a running benchmark and therefore after main() has
    // made the QGuiApplication.
    static Desktop instance;
    return instance;
}

// Roles and children only, the least any reader of the tree does.
int bareWalk(AtspiAccessible *node, int depth, int &count)
{
    ++count;
    atspi_accessible_get_role(node, nullptr);
    if (depth >= 30)
        return count;
    const gint children = std::min(atspi_accessible_get_child_count(node, nullptr), 300);
    // `count` is one total shared by the whole recursion, so reaching kElements ends the loops at
    // every level, not just this one. A failed child count of -1 runs no rounds.
    for (gint i = 0; i < children && count < kElements; ++i)
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
            bareWalk(child, depth + 1, count);
            g_object_unref(child);
        }
    return count;
}

AtspiAccessible *targetWindow(qint64 pid)
{
    AtspiAccessible *root = atspi_get_desktop(0);
    // Drops what libatspi remembers from the round before; otherwise later walks could be answered
    // from its cache instead of over the bus and look too cheap.
    atspi_accessible_clear_cache(root);
    AtspiAccessible *window = nullptr;
    const gint apps = atspi_accessible_get_child_count(root, nullptr);
    // Stops at the first application with this pid that yields a window. The result carries a
    // reference that the caller must release, and is null when nothing matched.
    for (gint i = 0; i < apps && !window; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == pid)
            window = atspi_accessible_get_child_at_index(app, 0, nullptr);
        if (app)
            g_object_unref(app);
    }
    g_object_unref(root);
    return window;
}

int nodeCount(const UINode &node)
{
    // The node counts itself, so a window with two leaf children gives 3.
    int count = 1;
    for (const UINode &child : node.children)
        count += nodeCount(child);
    return count;
}

void BM_ReadWindowAgainstABareWalk(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.problem.isEmpty()) {
        state.SkipWithError(d.problem.toStdString().c_str());
        return;
    }
    // The bare walk goes through libatspi, which the driver does not use.
    atspi_init();
    AXDriver driver(AXDriver::Options{});
    const qint64 pid = d.target.processId();
    double readMs = 0, bareMs = 0, readGap = 0, readBusy = 0;
    int nodes = 0, bareNodes = 0, rounds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        AtspiAccessible *window = targetWindow(pid);
        int count = 0;
        if (window) {
            bareWalk(window, 0, count);
            g_object_unref(window);
        }
        // Includes finding the window by pid, as the driver also has to start from the pid.
        bareMs += clock.nsecsElapsed() / 1e6;
        bareNodes = count;
        clock.restart();
        std::optional<UINode> tree;
        const GuiGaps gaps = worstGuiGaps([&] { tree = QCoro::waitFor(driver.readWindow(pid)); });
        readGap = std::max(readGap, gaps.wallMs);
        readBusy = std::max(readBusy, gaps.busyMs);
        readMs += clock.nsecsElapsed() / 1e6;
        nodes = tree ? nodeCount(*tree) : 0;
        ++rounds;
    }
    state.counters["read_ms"] = readMs / rounds;
    state.counters["bare_ms"] = bareMs / rounds;
    // Both sums cover the same rounds, so their quotient equals the ratio of the two means: 300 ms
    // against 150 ms over five rounds is 60 against 30, or 2.
    state.counters["ratio"] = bareMs > 0 ? readMs / bareMs : 0;
    state.counters["nodes"] = nodes;
    // The driver's own read, apart from what the session does with the tree.
    state.counters["read_gap_ms"] = readGap;
    state.counters["read_busy_ms"] = readBusy;
    state.counters["bare_nodes"] = bareNodes;
}
BENCHMARK(BM_ReadWindowAgainstABareWalk)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SessionGuiGap(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.problem.isEmpty()) {
        state.SkipWithError(d.problem.toStdString().c_str());
        return;
    }
    CUPlan plan;
    plan.goal = QStringLiteral("在很多元素里填好姓名并保存");
    plan.steps = QStringList{QStringLiteral("填写姓名"), QStringLiteral("保存")};
    plan.app = QStringLiteral("ondrava_cu_bench_target");
    ComputerUseSession::Deps env;
    env.driver = std::make_shared<AXDriver>(AXDriver::Options{});
    env.settle = std::chrono::milliseconds(50);
    // The wall gap counts every other process of a loaded machine; the busy time is what this
    // process's own GUI thread did between two ticks.
    GuiGaps read, click, type;
    for (auto _ : state) {
        ComputerUseSession session(plan, 1, env);
        auto call = [&](const QString &tool, const JSONObject &args) {
            // The lambda's captures live in the closure, not in the coroutine frame. The temporary
            // closure lasts until waitFor returns, so the references stay valid across every
            // suspension.
            return QCoro::waitFor([&]() -> QCoro::Task<ComputerUseSession::Result> {
                auto performing = session.perform(tool, args);
                co_return co_await std::move(performing);
            }());
        };
        // Kept outside the gap measures, so the time to open the application is not charged to any
        // of them.
        call(QStringLiteral("open_app"), {{QStringLiteral("name"), JSON(*plan.app)}});
        QString listing;
        read = worse(read, worstGuiGaps([&] { listing = call(QStringLiteral("read_window"), {}).text; }));
        auto idOf = [&](const QString &name) {
            // Takes the id from the line that quotes the name: `e12 button "保存"` gives e12. [^\n]*
            // keeps the match within one line, and no match gives an empty string. The name goes
            // in as pattern text, so it must hold no regex special characters.
            return QRegularExpression(QStringLiteral("(e\\d+)\\b[^\\n]*\"") + name + u'"').match(listing).captured(1);
        };
        const QString save = idOf(QStringLiteral("保存")), field = idOf(QStringLiteral("姓名"));
        if (save.isEmpty() || field.isEmpty()) {
            state.SkipWithError("the listing misses the button or the field");
            return;
        }
        // The field's id is used after this click without another read, so the typing step relies
        // on ids from one listing outliving a click.
        click = worse(click, worstGuiGaps([&] { call(QStringLiteral("click"), {{QStringLiteral("element_id"), JSON(save)}}); }));
        QString result;
        type = worse(type, worstGuiGaps([&] {
            result = call(QStringLiteral("type_text"), {{QStringLiteral("element_id"), JSON(field)},
                                                        {QStringLiteral("text"), JSON(QString(500, u'字'))}}).text;
        }));
        // Checks the wording of the reply, so that typing which ended early is reported as an
        // error rather than as a pleasingly short gap.
        if (!result.startsWith(QStringLiteral("已在"))) {
            state.SkipWithError(("typing failed: " + result).toStdString().c_str());
            return;
        }
    }
    state.counters["worst_gap_ms"] = std::max({read.wallMs, click.wallMs, type.wallMs});
    state.counters["read_gap_ms"] = read.wallMs;
    state.counters["click_gap_ms"] = click.wallMs;
    state.counters["type_gap_ms"] = type.wallMs;
    state.counters["worst_busy_ms"] = std::max({read.busyMs, click.busyMs, type.busyMs});
}
BENCHMARK(BM_SessionGuiGap)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QGuiApplication is constructed, which picks the platform then; the
    // private X server does not exist yet. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
