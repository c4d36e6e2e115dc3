// Runs the driver in a process of its own, the way the assistant reaches another application,
// and prints what it saw and did as JSON:
//   `CUProbe check <pid>`: reads the window, presses, types and captures directly;
//   `CUProbe session <model url> <vision url> <config json>`: runs a whole session whose
//   model is the test's fake server; the config holds "plan" and the fill items by reference;
//   `CUProbe read <pid>`: reads the window once ({"read": …, "ms": …, "nodes": …, "gapMs": …,
//   "busyMs": …, "cpuMs": …}: the longest the event loop waited meanwhile, the most CPU time its
//   thread spent between two turns, and that thread's CPU time for a second whole read);
//   `CUProbe front`: prints the process of the active window, the same asked the awaited way
//   and whether a system dialog shows, and whether a window manager runs ({"pid": …,
//   "awaitedPid": …, "dialog": …, "wm": …});
//   `CUProbe escape`: posts an Escape through XTest, as a user's key would arrive.
#include "AXDriver.h"
#include "AtspiRoles.h"
#include "CUSafety.h"
#include "ComputerUseSession.h"
#include "GuiGap.h"
#include "OpenAIClient.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <memory>

namespace {

// Walks the whole tree even after a match, since the visitor can't stop the walk; the guard on
// found keeps the first match in walk order. The node comes back as a copy, so its path and value
// can be used without holding on to the tree.
std::optional<UINode> findNode(const UINode &tree, const std::function<bool(const UINode &)> &match)
{
    std::optional<UINode> found;
    tree.walk([&](const UINode &node, const QList<const UINode *> &) {
        if (!found && match(node))
            found = node;
    });
    return found;
}

// Gives an application that has just started time to appear: up to 40 reads with 250 ms of sleep
// after each failed one, so about 10 s plus the reads themselves. The sleep blocks this thread, so
// no events are handled during it. An empty result means that no attempt got a tree.
std::optional<UINode> readWithRetries(AXDriver &driver, qint64 pid)
{
    std::optional<UINode> tree;
    for (int attempt = 0; attempt < 40 && !tree; ++attempt) {
        tree = QCoro::waitFor(driver.readWindow(pid));
        if (!tree)
            QThread::msleep(250);
    }
    return tree;
}

// Lists what the accessibility bus offers, for the error text of check: each application's pid
// followed by the roles of its direct children, the applications parted by commas, as in "812
// AXWindow,907". Errors are ignored here, and a count that fails comes back as -1, which skips its
// loop.
QString busListing()
{
    QStringList listed;
    if (AtspiAccessible *desktop = atspi_get_desktop(0)) {
        const gint count = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < count; ++i) {
            // Each accessible handed out by libatspi is a new reference that the caller owns,
            // hence the unref on every path that got one.
            if (AtspiAccessible *child = atspi_accessible_get_child_at_index(desktop, i, nullptr)) {
                QString entry = QString::number(atspi_accessible_get_process_id(child, nullptr));
                const gint windows = atspi_accessible_get_child_count(child, nullptr);
                for (gint w = 0; w < windows; ++w) {
                    if (AtspiAccessible *window = atspi_accessible_get_child_at_index(child, w, nullptr)) {
                        entry += u' ' + axRole(window, atspiRoleOf(window)).first;
                        g_object_unref(window);
                    }
                }
                listed << entry;
                g_object_unref(child);
            }
        }
        g_object_unref(desktop);
    }
    return listed.join(u',');
}

// Finds every element in one reading taken at the start, so the paths used for pressing and typing
// date from before the press. Keys that depend on an element, such as "pressed" or "typed", are
// left out of the JSON when it wasn't found, while "save", "pay", "secure" and "field" are set
// whenever a tree was read.
QJsonObject check(qint64 pid)
{
    AXDriver driver(AXDriver::Options{});
    QJsonObject out;
    const std::optional<UINode> tree = readWithRetries(driver, pid);
    if (!tree) {
        out[QStringLiteral("error")] = QStringLiteral("not listed; the bus lists pids [%1]").arg(busListing());
        return out;
    }
    out[QStringLiteral("windowRole")] = tree->role;
    // Accepts the text as title or as label, and only on an exact match.
    auto button = [&](const QString &text) {
        return findNode(*tree, [&](const UINode &node) {
            return node.role == QLatin1String("AXButton") && (node.title == text || node.label == text);
        });
    };
    const auto save = button(QStringLiteral("保存"));
    out[QStringLiteral("save")] = bool(save);
    // The pay button is only looked for; 保存 is the one button that gets pressed.
    out[QStringLiteral("pay")] = bool(button(QStringLiteral("立即支付")));
    if (save)
        out[QStringLiteral("pressed")] = QCoro::waitFor(driver.press(save->path));
    const auto secure = findNode(*tree, [](const UINode &node) { return node.isSecure(); });
    out[QStringLiteral("secure")] = bool(secure);
    // Nothing is typed into the password field. The result holds the value the driver reported for
    // it, empty if there was none, and whether CUSafety would block typing there.
    if (secure) {
        out[QStringLiteral("secureValue")] = secure->value.value_or(QString());
        out[QStringLiteral("secureRefused")] = CUSafety::blockForTyping(*secure).has_value();
    }
    const auto name = findNode(*tree, [](const UINode &node) {
        return (node.role == QLatin1String("AXTextField") || node.role == QLatin1String("AXTextArea")) && !node.isSecure();
    });
    out[QStringLiteral("field")] = bool(name);
    if (name) {
        out[QStringLiteral("fieldRefused")] = CUSafety::blockForTyping(*name).has_value();
        // Typed whatever "fieldRefused" says: the verdict and the driver's own result are reported
        // side by side, as the driver is called directly here and not through a session.
        out[QStringLiteral("typed")] = QCoro::waitFor(driver.type(name->path, QStringLiteral("张三 abc"), true));
    }
    const auto shot = QCoro::waitFor(driver.screenshot(pid, 400, {}));
    // A size of 0 by 0 stands for a capture that failed.
    out[QStringLiteral("shotWidth")] = shot ? shot->width() : 0;
    out[QStringLiteral("shotHeight")] = shot ? shot->height() : 0;
    return out;
}

// Runs one session to its end and reports it. The audit list and the authorization counter are
// locals that the hooks write to by reference, which holds because waitFor returns only after the
// run is over. The network manager is declared first so that it outlives the clients using it.
QJsonObject session(const QString &modelURL, const QString &visionURL, const QJsonObject &config)
{
    QNetworkAccessManager network;
    auto driver = std::make_shared<AXDriver>(AXDriver::Options{});
    const QJsonObject planObject = config.value(u"plan").toObject();
    CUPlan plan;
    plan.goal = planObject.value(u"goal").toString();
    for (const QJsonValue &step : planObject.value(u"steps").toArray())
        plan.steps << step.toString();
    // The plan carries references only; the values behind them are handed over through fillValue
    // when the session asks.
    for (const QJsonValue &ref : planObject.value(u"fill").toArray())
        plan.fill << ref.toString();
    plan.app = planObject.value(u"app").toString();
    // Unlike the plan's "fill", which is an array of references, this one is an object keyed by
    // reference, such as {"r1": {"value": "…", "label": "…"}}.
    const QJsonObject fill = config.value(u"fill").toObject();
    QJsonArray audit;
    int authorized = 0;
    ComputerUseSession::Deps env;
    env.driver = driver;
    env.llm = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig({modelURL, "k", "chat", "测试"}));
    env.vision = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig({visionURL, "k", "eye", "测试"}));
    env.audit = [&](const ActionLog &entry) {
        audit.append(QJsonObject{{"tool", entry.tool}, {"args", entry.args}, {"result", entry.result}});
    };
    // An unknown reference gives nullopt, whereas a known one without a "value" gives an empty
    // string, so the two cases stay apart.
    env.fillValue = [fill](const QString &ref) -> std::optional<QString> {
        if (!fill.contains(ref))
            return std::nullopt;
        return fill.value(ref).toObject().value(u"value").toString();
    };
    env.fillLabel = [fill](const QString &ref) -> std::optional<QString> {
        if (!fill.contains(ref))
            return std::nullopt;
        return fill.value(ref).toObject().value(u"label").toString();
    };
    // Grants every request and counts it, so a test can tell from "authorized" how often the
    // session stopped to ask.
    env.authorize = [&authorized](QString) -> QCoro::Task<bool> {
        ++authorized;
        co_return true;
    };
    env.settle = std::chrono::milliseconds(150);
    ComputerUseSession running(plan, 1, env);
    const ComputerUseSession::Phase phase = QCoro::waitFor(running.run());
    QJsonArray actions;
    for (const auto &action : running.actions())
        actions.append(action.text);
    return {{QStringLiteral("phase"), phase.rawName()},
            {QStringLiteral("message"), phase.message.text},
            {QStringLiteral("authorized"), authorized},
            {QStringLiteral("actions"), actions},
            {QStringLiteral("audit"), audit}};
}

// Looks for the property that a window manager following the EWMH convention sets on the root
// window. Without a display the answer is false.
bool windowManagerRuns()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // XGetWindowProperty also returns Success when the property doesn't exist, with no items, so
    // the count decides. One item is asked for and exactly one is expected.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display),
                                          XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                          AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data && count == 1;
    // Xlib may allocate the buffer even when the property turned out unfit, so it is freed
    // whatever the outcome.
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return found;
}

// Sends press and release, as a key left down would go on acting on the display. XSync waits until
// the server has handled both before the connection closes. The exit code is 1 if no display can
// be opened.
int postEscape()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const KeyCode code = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

} // namespace

// Exits with 0 once a JSON object was printed, even if that object only holds an "error", and with
// 2 for an unknown command or a wrong number of arguments. The escape command prints nothing and
// gives its own exit code.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The bus listing of failures goes through libatspi, which the driver no longer starts.
    atspi_init();
    const QStringList args = app.arguments().mid(1);
    QJsonObject out;
    if (args.value(0) == QLatin1String("escape"))
        return postEscape();
    if (args.value(0) == QLatin1String("front")) {
        AXDriver driver(AXDriver::Options{});
        const auto front = driver.frontmostApp();
        // A pid of 0 means that no active window was found; the awaited question below is then
        // asked with 0 as well.
        out[QStringLiteral("pid")] = front ? double(front->pid) : 0.0;
        // The same asked the awaited way, on the driver's own thread and connection.
        const UIFrontState state = QCoro::waitFor(driver.frontState(front ? front->pid : 0));
        out[QStringLiteral("awaitedPid")] = state.front ? double(state.front->pid) : 0.0;
        out[QStringLiteral("dialog")] = state.systemDialog;
        out[QStringLiteral("wm")] = windowManagerRuns();
    } else if (args.value(0) == QLatin1String("read") && args.size() == 2) {
        AXDriver driver(AXDriver::Options{});
        QElapsedTimer clock;
        clock.start();
        std::optional<UINode> tree;
        // CPU time of the calling thread alone, so time spent waiting for the other process
        // doesn't count. For example, 2 s and 500,000 ns give 2000.5 ms.
        const auto threadCpuMs = [] {
            timespec ts{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
        };
        // This first read gives the tree, the elapsed time and both gaps.
        const GuiGaps gaps = worstGuiGaps([&] { tree = QCoro::waitFor(driver.readWindow(args[1].toLongLong())); });
        out[QStringLiteral("ms")] = double(clock.elapsed());
        out[QStringLiteral("gapMs")] = gaps.wallMs;
        out[QStringLiteral("busyMs")] = gaps.busyMs;
        // Once more without the ticking timer, whose own turns would count.
        const double cpuBefore = threadCpuMs();
        QCoro::waitFor(driver.readWindow(args[1].toLongLong()));
        out[QStringLiteral("cpuMs")] = threadCpuMs() - cpuBefore;
        out[QStringLiteral("read")] = tree.has_value();
        int nodes = 0;
        if (tree)
            tree->walk([&](const UINode &, const QList<const UINode *> &) { ++nodes; });
        out[QStringLiteral("nodes")] = nodes;
    } else if (args.value(0) == QLatin1String("open") && args.size() == 3) {
        // Opens the application of this one desktop entry by its name.
        const CUAppEntry entry{args[1], args[2], {}};
        // The options' function hands the driver a list with just this entry, held by copy, in
        // place of the installed applications.
        AXDriver driver(AXDriver::Options{[entry] { return QList<CUAppEntry>{entry}; }});
        try {
            const CUApp app = QCoro::waitFor(driver.openApp(entry.name));
            out[QStringLiteral("pid")] = double(app.pid);
            out[QStringLiteral("name")] = app.name;
        } catch (const UIDriverError &error) {
            out[QStringLiteral("error")] = error.message();
        }
    } else if (args.value(0) == QLatin1String("check") && args.size() == 2)
        out = check(args[1].toLongLong());
    else if (args.value(0) == QLatin1String("session") && args.size() == 4)
        out = session(args[1], args[2], QJsonDocument::fromJson(args[3].toUtf8()).object());
    else
        return 2;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    return 0;
}
