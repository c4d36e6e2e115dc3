/*
 * Lists the desktop's applications, reports which one is in front and watches for Escape, all
 * through an X11 display, and picks the driver that suits the session. The window queries are free
 * functions over X11Windows, so the driver can run them on its own connection or inside a callback
 * that is handed one. Under Wayland the factory returns a null driver, whose open calls fail with
 * the refusal text.
 */
#include <QCoreApplication>
#include <QCoro/QCoroTimer>

#include "AccessibilityBus.h"
#include "DesktopSession.h"

// X11 (in the shared header) defines names that clash with Qt's: it comes after every Qt header.
#include "AXDriverPrivate.h"

namespace AXDriverDetail {

// Gives nothing when the display, the active window or its process id is missing. A window without
// a class name is still reported, as "?".
std::optional<CUApp> frontmostOf(const X11Windows &x)
{
    if (!x.display)
        return std::nullopt;
    const auto window = x.activeWindow();
    if (!window)
        return std::nullopt;
    const auto pid = x.windowPid(*window);
    if (!pid)
        return std::nullopt;
    const QString name = x.windowClass(*window);
    return CUApp{*pid, name.isEmpty() ? QStringLiteral("?") : name, std::nullopt, {}, true};
}

// Tells whether a window outside process `pid` belongs to a known password prompt, matching the
// whole class name without regard to case.
bool systemDialogOf(const X11Windows &x, qint64 pid)
{
    if (!x.display)
        return false;
    // Password prompts of polkit agents, the keyring and pinentry.
    static const QStringList agents{"polkit-gnome-authentication-agent-1", "Polkit-gnome-authentication-agent-1",
                                    "Gcr-prompter", "gcr-prompter", "Pinentry", "pinentry", "Polkit-kde-authentication-agent-1",
                                    "org.kde.polkit-kde-authentication-agent-1", "Lxpolkit", "Mate-polkit"};
    for (Window window : x.windowList("_NET_CLIENT_LIST")) {
        // A window with no process id does not equal `pid`, so it is still checked; windows of
        // `pid` itself and those not viewable are skipped.
        if (x.windowPid(window) == pid || !x.viewable(window))
            continue;
        const QString cls = x.windowClass(window);
        for (const QString &agent : agents)
            if (cls.compare(agent, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

} // namespace AXDriverDetail

using namespace AXDriverDetail;

AXDriver::AXDriver(Options options) : d(std::make_unique<Private>())
{
    d->options = std::move(options);
    d->wayland = isWaylandSession();
}

AXDriver::~AXDriver() = default;

bool AXDriver::isTrusted() const
{
    // Comes first because the test below reads the display and the XTest flag.
    d->openDisplay();
    if (d->wayland || !d->display || !d->xtest)
        return false;
    DBusAccessibilityBus bus;
    return bus.isEnabled() && XInputEscWatch::isAvailable(d->display);
}

bool AXDriver::canCaptureScreen() const
{
    d->openDisplay();
    return !d->wayland && d->display;
}

QString AXDriver::unavailableReason() const
{
    return d->wayland ? waylandRefusal() : QString();
}

QCoro::Task<QList<CUApp>> AXDriver::listAppsAndWindows()
{
    d->ready();
    QList<CUApp> apps;
    if (!d->display)
        co_return apps;
    const auto active = d->activeWindow();
    const std::optional<qint64> activePid = active ? d->windowPid(*active) : std::nullopt;
    // Maps a process to its index in `apps`, not to a reference, since appending may move the
    // elements. Applications keep the order in which their first window appears.
    QMap<qint64, int> byPid;
    for (Window window : d->windowList("_NET_CLIENT_LIST")) {
        const auto pid = d->windowPid(window);
        // Windows without a process id cannot be grouped, and this program leaves itself out of
        // the list.
        if (!pid || *pid == QCoreApplication::applicationPid())
            continue;
        if (!byPid.contains(*pid)) {
            byPid.insert(*pid, int(apps.size()));
            const QString name = d->windowClass(window);
            apps << CUApp{*pid, name.isEmpty() ? QStringLiteral("?") : name, std::nullopt, {}, activePid == pid};
        }
        CUApp &app = apps[byPid.value(*pid)];
        // At most six titles are kept per application; a seventh window adds nothing.
        if (app.windows.size() < 6) {
            const QString title = d->windowTitle(window);
            app.windows << (title.isNull() ? QStringLiteral("（无标题）") : title);
        }
    }
    co_return apps;
}

// Polls until `pid` is in front, pausing about 150 ms between looks, so a timeout of 1 second
// allows roughly seven.
QCoro::Task<bool> AXDriver::activate(qint64 pid, double timeoutSeconds)
{
    d->ready();
    const auto deadline = QDateTime::currentMSecsSinceEpoch() + qint64(timeoutSeconds * 1000);
    while (QDateTime::currentMSecsSinceEpoch() < deadline) {
        if (const auto front = frontmostApp(); front && front->pid == pid)
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
    }
    // One last look after the deadline catches a switch during the final pause, and is the only
    // look when the timeout is zero.
    const auto front = frontmostApp();
    co_return front && front->pid == pid;
}

std::optional<CUApp> AXDriver::frontmostApp()
{
    d->ready();
    return frontmostOf(*d);
}

QCoro::Task<UIFrontState> AXDriver::frontState(qint64 pid)
{
    d->ready();
    // The lambda copies `pid` and works on the X11Windows it is given, so it depends on neither
    // this call's locals nor the driver.
    return d->askFront<UIFrontState>([pid](const X11Windows &x) { return UIFrontState{systemDialogOf(x, pid), frontmostOf(x)}; });
}

std::unique_ptr<UIWatch> AXDriver::watchEscape(std::function<void()> onEscape)
{
    d->ready();
    if (d->wayland || !d->display)
        return nullptr;
    return XInputEscWatch::start(d->ownEscapes, std::move(onEscape));
}

QCoro::Task<CUApp> NullUIDriver::openApp(QString name)
{
    throw UIDriverError(m_reason.isEmpty() ? QStringLiteral("没有找到叫「") + name.trimmed() + QStringLiteral("」的 App") : m_reason);
    // Never reached, but its co_return makes this function a coroutine, so the exception is kept
    // in the task and thrown where the caller awaits it.
    co_return CUApp{};
}

QCoro::Task<CUApp> NullUIDriver::openURL(QUrl)
{
    throw UIDriverError(m_reason.isEmpty() ? QStringLiteral("没有可以打开网址的浏览器") : m_reason);
    co_return CUApp{};
}

QString AXDriverDetail::waylandRefusal()
{
    return QCoreApplication::translate("AXDriver", "代办需要 X11 桌面会话，Wayland 下无法操作其他 App");
}

std::shared_ptr<UIDriver> createDesktopUIDriver(AXDriver::Options options)
{
    // Chosen once, at creation: the caller always gets a driver object, never null, and can ask it
    // for the reason it is unavailable.
    if (isWaylandSession())
        return std::make_shared<NullUIDriver>(waylandRefusal());
    return std::make_shared<AXDriver>(std::move(options));
}
