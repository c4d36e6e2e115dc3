#include "AXDriver.h"

#include "AccessibilityBus.h"
#include "AtspiBusClient.h"
#include "DesktopSession.h"
#include "WorkerThread.h"
#include "X11SyntheticInput.h"
#include "XInputEscWatch.h"

#include <QCoreApplication>
#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDBusArgument>
#include <QDateTime>
#include <QMultiHash>
#include <QSet>
#include <QFile>
#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <utility>

// GLib and X11 define names that Qt's keywords turn into macros: they come after Qt here.
#undef signals
#include "AtspiRoles.h"
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

const int kMaxNodes = 1500;
const int kMaxDepth = 30;
const int kMaxChildren = 300;
const int kTimeoutMs = 1000;
const int kInFlight = 16;
const int kMaxTextRead = 4000;
const QString kWaylandRefusal = QStringLiteral("代办需要 X11 桌面会话，Wayland 下无法操作其他 App");

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const uint kScreenCoordinates = 0;

// Names of other applications are cut and cleaned before anything reads them.
std::optional<QString> cleanText(std::optional<QString> value)
{
    if (!value)
        return std::nullopt;
    if (value->size() > 2000)
        value->truncate(2000);
    for (QChar &c : *value)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t')
            c = u' ';
    return value;
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> stringOf(const QDBusMessage &reply)
{
    const auto value = AtspiBusClient::value(reply);
    if (!value)
        return std::nullopt;
    return cleanText(value->toString());
}

// The calls that read one element, all sent at once.
struct NodeCalls
{
    AtspiRef ref;
    QDBusPendingCall role, name, description, state, attributes, identifier, extents, interfaces;
    std::optional<QDBusPendingCall> children;
};

NodeCalls askNode(const AtspiBusClient &bus, const AtspiRef &ref, bool withChildren)
{
    NodeCalls calls{ref,
                    bus.call(ref, kAccessible, QStringLiteral("GetRole")),
                    bus.property(ref, kAccessible, QStringLiteral("Name")),
                    bus.property(ref, kAccessible, QStringLiteral("Description")),
                    bus.call(ref, kAccessible, QStringLiteral("GetState")),
                    bus.call(ref, kAccessible, QStringLiteral("GetAttributes")),
                    bus.property(ref, kAccessible, QStringLiteral("AccessibleId")),
                    bus.call(ref, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)}),
                    bus.call(ref, kAccessible, QStringLiteral("GetInterfaces")),
                    std::nullopt};
    if (withChildren)
        calls.children = bus.call(ref, kAccessible, QStringLiteral("GetChildren"));
    return calls;
}

// One element as read, before its text, which needs its role first.
struct NodeRead
{
    UINode node;
    AtspiRole role = ATSPI_ROLE_INVALID;
    quint64 states = 0;
    QStringList interfaces;
    QList<AtspiRef> children;
};

QCoro::Task<NodeRead> finishNode(NodeCalls calls)
{
    NodeRead read;
    const auto role = AtspiBusClient::value(co_await calls.role);
    read.role = role ? AtspiRole(role->toUInt()) : ATSPI_ROLE_INVALID;
    read.node.title = nonEmpty(stringOf(co_await calls.name));
    read.node.label = nonEmpty(stringOf(co_await calls.description));
    const auto states = AtspiBusClient::states(co_await calls.state);
    const QMap<QString, QString> attributes = AtspiBusClient::attributes(co_await calls.attributes);
    if (const auto placeholder = attributes.constFind(QStringLiteral("placeholder-text")); placeholder != attributes.constEnd())
        read.node.placeholder = *placeholder;
    read.node.identifier = nonEmpty(stringOf(co_await calls.identifier));
    if (const auto frame = AtspiBusClient::rect(co_await calls.extents))
        read.node.frame = QRectF(*frame);
    const auto interfaces = AtspiBusClient::value(co_await calls.interfaces);
    if (interfaces)
        read.interfaces = interfaces->toStringList();
    if (calls.children)
        read.children = AtspiBusClient::refs(co_await *calls.children);
    if (states) {
        read.states = *states;
        read.node.enabled = AtspiBusClient::hasState(read.states, ATSPI_STATE_ENABLED)
            || AtspiBusClient::hasState(read.states, ATSPI_STATE_SENSITIVE);
        read.node.focused = AtspiBusClient::hasState(read.states, ATSPI_STATE_FOCUSED);
    }
    const auto [ax, subrole] = axRole(read.role, AtspiBusClient::hasState(read.states, ATSPI_STATE_MULTI_LINE));
    read.node.role = ax;
    read.node.subrole = subrole;
    co_return read;
}

// The value of a read element: a check state, else its text, else its number. The text of a
// password field is never asked for.
struct ValueCall
{
    std::optional<QString> known;
    std::optional<QDBusPendingCall> text, number;
};

ValueCall askValue(const AtspiBusClient &bus, const AtspiRef &ref, const NodeRead &read)
{
    if (read.role == ATSPI_ROLE_PASSWORD_TEXT)
        return {};
    if (read.role == ATSPI_ROLE_CHECK_BOX || read.role == ATSPI_ROLE_RADIO_BUTTON || read.role == ATSPI_ROLE_TOGGLE_BUTTON)
        return {AtspiBusClient::hasState(read.states, ATSPI_STATE_CHECKED) ? QStringLiteral("1") : QStringLiteral("0"),
                std::nullopt, std::nullopt};
    if (read.interfaces.contains(kText))
        return {std::nullopt, bus.call(ref, kText, QStringLiteral("GetText"), {0, kMaxTextRead}), std::nullopt};
    if (read.interfaces.contains(kValue))
        return {std::nullopt, std::nullopt, bus.property(ref, kValue, QStringLiteral("CurrentValue"))};
    return {};
}

QCoro::Task<std::optional<QString>> finishValue(ValueCall call)
{
    if (call.known)
        co_return call.known;
    if (call.text)
        co_return stringOf(co_await *call.text);
    if (call.number) {
        const auto number = AtspiBusClient::value(co_await *call.number);
        if (number)
            co_return QString::number(number->toDouble());
    }
    co_return std::nullopt;
}

// One element, read like an element of a tree.
QCoro::Task<UINode> readElement(const AtspiBusClient &bus, AtspiRef ref)
{
    auto reading = finishNode(askNode(bus, ref, false));
    NodeRead read = co_await std::move(reading);
    auto valuing = finishValue(askValue(bus, ref, read));
    read.node.value = co_await std::move(valuing);
    co_return read.node;
}

struct Slot
{
    QList<int> path;
    UINode node;
    AtspiRef ref;
    QList<int> children;
    bool dropped = false;
    std::optional<ValueCall> value;
};

struct Queued
{
    int slot;
    int depth;
    std::optional<NodeCalls> calls;
};

UINode assemble(QList<Slot> &cells, int index)
{
    Slot &slot = cells[index];
    UINode node = std::move(slot.node);
    for (int child : std::as_const(slot.children))
        if (!cells.at(child).dropped)
            node.children << assemble(cells, child);
    return node;
}

// The tree breadth first: the calls of every element already found are in flight while the
// answers of earlier ones are read.
QCoro::Task<std::pair<UINode, QMap<QList<int>, AtspiRef>>> walk(const AtspiBusClient &bus, AtspiRef window)
{
    QList<Slot> cells;
    QList<Queued> queue;
    cells.append(Slot{{}, UINode{}, window, {}, false, std::nullopt});
    queue.append(Queued{0, 0, std::nullopt});
    qsizetype sent = 0;
    for (qsizetype next = 0; next < queue.size(); ++next) {
        // A bounded number of elements in flight: the application answers in order, and
        // calls queued behind thousands of others would run out their timeout.
        for (; sent < queue.size() && sent < next + kInFlight; ++sent)
            queue[sent].calls = askNode(bus, cells.at(queue.at(sent).slot).ref, true);
        const Queued item = queue.at(next);
        auto reading = finishNode(*item.calls);
        NodeRead read = co_await std::move(reading);
        Slot &slot = cells[item.slot];
        slot.node = std::move(read.node);
        slot.node.path = slot.path;
        if (item.depth > 0 && read.role == ATSPI_ROLE_APPLICATION) {
            slot.dropped = true;
            continue;
        }
        slot.value = askValue(bus, slot.ref, read);
        if (item.depth >= kMaxDepth)
            continue;
        const QList<int> path = slot.node.path;
        const qsizetype count = std::min<qsizetype>(read.children.size(), kMaxChildren);
        for (qsizetype i = 0; i < count && cells.size() < kMaxNodes; ++i) {
            const AtspiRef child = read.children.at(i);
            if (child.isNull())
                continue;
            cells[item.slot].children << int(cells.size());
            cells.append(Slot{path + QList<int>{int(i)}, UINode{}, child, {}, false, std::nullopt});
            queue.append(Queued{int(cells.size() - 1), item.depth + 1, std::nullopt});
        }
    }
    QMap<QList<int>, AtspiRef> handles;
    for (Slot &slot : cells) {
        if (slot.dropped)
            continue;
        if (slot.value) {
            auto valuing = finishValue(*slot.value);
            slot.node.value = co_await std::move(valuing);
        }
        handles.insert(slot.node.path, slot.ref);
    }
    co_return std::pair{assemble(cells, 0), std::move(handles)};
}

// A window as read, with the bus handle of every element by its path.
struct WindowRead
{
    std::optional<UINode> tree;
    QMap<QList<int>, AtspiRef> handles;
};

QCoro::Task<WindowRead> readTargetWindow(AtspiBusClient &bus, qint64 pid)
{
    auto finding = bus.application(pid);
    const auto app = co_await std::move(finding);
    if (!app)
        co_return WindowRead{};
    auto windowing = bus.targetWindow(*app);
    const auto window = co_await std::move(windowing);
    if (!window)
        co_return WindowRead{};
    // An application that stopped answering would make every further call wait out its
    // timeout: one unanswered call and the window is unreadable.
    QDBusPendingCall asking = bus.call(*window, kAccessible, QString::fromLatin1("GetRole"));
    const QDBusMessage first = co_await asking;
    if (AtspiBusClient::failed(first))
        co_return WindowRead{};
    auto walking = walk(bus, *window);
    auto [tree, handles] = co_await std::move(walking);
    // A top-level child of the application is its window, whatever role the toolkit gives it
    // (a plain Qt widget window says "filler").
    if (tree.role != QLatin1String("AXDialog"))
        tree.role = QStringLiteral("AXWindow");
    co_return WindowRead{std::move(tree), std::move(handles)};
}

// Reads windows on a thread of its own, over a bus connection of its own: a window of a
// thousand elements answers with thousands of replies, and handling them would hold the
// interface for tens of milliseconds at a time. Only the finished tree comes back.
class WindowReader
{
public:
    WindowReader() : m_bus(kTimeoutMs, QStringLiteral("reader")), m_thread(QStringLiteral("ondrava-atspi-reader")) {}

    QFuture<WindowRead> read(qint64 pid)
    {
        return m_thread.run([this, pid]() -> QCoro::Task<WindowRead> {
            try {
                auto reading = readTargetWindow(m_bus, pid);
                co_return co_await std::move(reading);
            } catch (...) {
                co_return WindowRead{};
            }
        });
    }

private:
    AtspiBusClient m_bus; // used on the thread only, so it outlives it
    WorkerThread m_thread;
};

// The window manager's view of the desktop through one X connection, which it closes.
struct X11Windows
{
    Display *display = nullptr;

    X11Windows() = default;
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;
    ~X11Windows()
    {
        if (display)
            XCloseDisplay(display);
    }

    void open() { display = XOpenDisplay(nullptr); }

    Atom atom(const char *name) const { return XInternAtom(display, name, False); }

    QList<Window> windowList(const char *property) const
    {
        QList<Window> windows;
        if (!display)
            return windows;
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), atom(property), 0, 4096, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success && data) {
            const auto *ids = reinterpret_cast<const Window *>(data);
            for (unsigned long i = 0; i < count; ++i)
                windows << ids[i];
            XFree(data);
        }
        return windows;
    }

    std::optional<qint64> windowPid(Window window) const
    {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::optional<qint64> pid;
        if (XGetWindowProperty(display, window, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success && data) {
            if (count == 1)
                pid = qint64(*reinterpret_cast<const unsigned long *>(data));
            XFree(data);
        }
        return pid;
    }

    QString windowTitle(Window window) const
    {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        QString title;
        if (XGetWindowProperty(display, window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &type,
                               &format, &count, &after, &data) == Success && data) {
            title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
            XFree(data);
        } else {
            char *name = nullptr;
            if (XFetchName(display, window, &name) && name) {
                title = QString::fromLocal8Bit(name);
                XFree(name);
            }
        }
        return cleanText(title).value_or(QString());
    }

    QString windowClass(Window window) const
    {
        XClassHint hint{};
        QString name;
        if (XGetClassHint(display, window, &hint)) {
            name = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
        return name;
    }

    std::optional<Window> activeWindow() const
    {
        const QList<Window> active = windowList("_NET_ACTIVE_WINDOW");
        if (active.isEmpty() || active.first() == 0)
            return std::nullopt;
        return active.first();
    }

    bool viewable(Window window) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The window's frame in root coordinates.
    std::optional<QRect> frameOf(Window window) const
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return std::nullopt;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }
};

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

bool systemDialogOf(const X11Windows &x, qint64 pid)
{
    if (!x.display)
        return false;
    // Password prompts of polkit agents, the keyring and pinentry.
    static const QStringList agents{"polkit-gnome-authentication-agent-1", "Polkit-gnome-authentication-agent-1",
                                    "Gcr-prompter", "gcr-prompter", "Pinentry", "pinentry", "Polkit-kde-authentication-agent-1",
                                    "org.kde.polkit-kde-authentication-agent-1", "Lxpolkit", "Mate-polkit"};
    for (Window window : x.windowList("_NET_CLIENT_LIST")) {
        if (x.windowPid(window) == pid || !x.viewable(window))
            continue;
        const QString cls = x.windowClass(window);
        for (const QString &agent : agents)
            if (cls.compare(agent, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// Asks about the front window on a thread and an X connection of its own: an X server busy
// with a target that redraws a thousand widgets can take tens of milliseconds to answer, and
// the session asks before every action.
class FrontReader
{
public:
    FrontReader() : m_thread(QStringLiteral("ondrava-x11-front")) { m_x.open(); }

    bool isOpen() const { return m_x.display; }

    template <typename Answer>
    QFuture<Answer> ask(std::function<Answer(const X11Windows &)> question)
    {
        return m_thread.run([this, question = std::move(question)] { return question(m_x); });
    }

private:
    X11Windows m_x; // used on the thread only, so it outlives it
    WorkerThread m_thread;
};

} // namespace

struct AXDriver::Private : X11Windows
{
    Options options;
    bool wayland = false;
    bool displayOpened = false;
    bool opened = false;
    bool xtest = false;
    std::unique_ptr<X11SyntheticInput> input;
    // Every call to other applications is sent without blocking and awaited, so the interface
    // keeps drawing while they answer; each has its own timeout.
    std::unique_ptr<AtspiBusClient> bus;
    std::unique_ptr<WindowReader> reader;
    std::unique_ptr<FrontReader> front;
    QMap<QList<int>, AtspiRef> handles;
    std::optional<UINode> lastTree;
    std::shared_ptr<XInputEscWatch::OwnEscapes> ownEscapes = std::make_shared<XInputEscWatch::OwnEscapes>();

    // On the front reader's thread and connection; when that connection could not open, here:
    // an answer late by a busy X server is better than none.
    template <typename Answer>
    QCoro::Task<Answer> askFront(std::function<Answer(const X11Windows &)> question)
    {
        if (!front || !front->isOpen())
            co_return question(*this);
        QFuture<Answer> asking = front->ask(std::move(question));
        co_return co_await asking;
    }

    QCoro::Task<UINode> readOne(AtspiRef ref) { return ::readElement(*bus, std::move(ref)); }

    bool inWebArea(const QList<int> &path) const
    {
        if (!lastTree)
            return false;
        const UINode *node = &*lastTree;
        for (int index : path) {
            if (node->role == QLatin1String("AXWebArea"))
                return true;
            const UINode *next = nullptr;
            for (const UINode &child : node->children)
                if (child.path.last() == index)
                    next = &child;
            if (!next)
                return false;
            node = next;
        }
        return node->role == QLatin1String("AXWebArea");
    }

    // The top-level window at a root point, topmost first by the stacking order.
    std::optional<Window> windowAt(QPoint point) const
    {
        const QList<Window> stacking = windowList("_NET_CLIENT_LIST_STACKING");
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
            if (viewable(*it))
                if (const auto frame = frameOf(*it); frame && frame->contains(point))
                    return *it;
        return std::nullopt;
    }

    // The element shown at a root point: the X11 window on top there, then the element of its
    // application's window at that point, innermost.
    QCoro::Task<std::optional<AtspiRef>> accessibleAt(QPoint point)
    {
        const auto window = windowAt(point);
        if (!window)
            co_return std::nullopt;
        const auto pid = windowPid(*window);
        if (!pid)
            co_return std::nullopt;
        auto finding = bus->application(*pid);
        const auto app = co_await std::move(finding);
        if (!app)
            co_return std::nullopt;
        auto windowing = bus->targetWindow(*app);
        auto current = co_await std::move(windowing);
        const QVariantList at{point.x(), point.y(), QVariant::fromValue(kScreenCoordinates)};
        for (int depth = 0; current && depth < kMaxDepth; ++depth) {
            QDBusPendingCall asking = bus->call(*current, kComponent, QString::fromLatin1("GetAccessibleAtPoint"), at);
            const auto inner = AtspiBusClient::ref(co_await asking);
            if (!inner || *inner == *current)
                break;
            current = inner;
        }
        co_return current;
    }

    // The bus handle of an element of the last read, once this connection has joined the bus:
    // the tree came through the reader's connection, and this one joins on first use.
    QCoro::Task<std::optional<AtspiRef>> handleOf(QList<int> path)
    {
        const auto found = handles.constFind(path);
        if (found == handles.constEnd() || !bus)
            co_return std::nullopt;
        const AtspiRef accessible = *found;
        auto connecting = bus->connect();
        if (!co_await std::move(connecting))
            co_return std::nullopt;
        co_return accessible;
    }

    QCoro::Task<bool> focused(AtspiRef ref)
    {
        QDBusPendingCall asking = bus->call(ref, kAccessible, QString::fromLatin1("GetState"));
        const auto states = AtspiBusClient::states(co_await asking);
        co_return states && AtspiBusClient::hasState(*states, ATSPI_STATE_FOCUSED);
    }

    // The X connection, made on the first call: the program makes the driver at start, and
    // most runs never use it.
    void openDisplay()
    {
        if (wayland || std::exchange(displayOpened, true))
            return;
        open();
        int event = 0, error = 0, major = 0, minor = 0;
        xtest = display && XTestQueryExtension(display, &event, &error, &major, &minor);
    }

    // What a run needs beyond the checks: the input connection, the accessibility bus and the
    // reader threads, made on the first call that acts or reads.
    void ready()
    {
        openDisplay();
        if (wayland || std::exchange(opened, true))
            return;
        input = std::make_unique<X11SyntheticInput>();
        bus = std::make_unique<AtspiBusClient>(kTimeoutMs);
        reader = std::make_unique<WindowReader>();
        front = std::make_unique<FrontReader>();
    }

    void fakeClick(QPoint point) const
    {
        XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
};

AXDriver::AXDriver(Options options) : d(std::make_unique<Private>())
{
    d->options = std::move(options);
    d->wayland = isWaylandSession();
}

AXDriver::~AXDriver() = default;

void AXDriver::setCatalogue(std::function<QList<CUAppEntry>()> catalogue)
{
    d->options.catalogue = std::move(catalogue);
}

bool AXDriver::isTrusted() const
{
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
    return d->wayland ? kWaylandRefusal : QString();
}

QCoro::Task<QList<CUApp>> AXDriver::listAppsAndWindows()
{
    d->ready();
    QList<CUApp> apps;
    if (!d->display)
        co_return apps;
    const auto active = d->activeWindow();
    const std::optional<qint64> activePid = active ? d->windowPid(*active) : std::nullopt;
    QMap<qint64, int> byPid;
    for (Window window : d->windowList("_NET_CLIENT_LIST")) {
        const auto pid = d->windowPid(window);
        if (!pid || *pid == QCoreApplication::applicationPid())
            continue;
        if (!byPid.contains(*pid)) {
            byPid.insert(*pid, int(apps.size()));
            const QString name = d->windowClass(window);
            apps << CUApp{*pid, name.isEmpty() ? QStringLiteral("?") : name, std::nullopt, {}, activePid == pid};
        }
        CUApp &app = apps[byPid.value(*pid)];
        if (app.windows.size() < 6) {
            const QString title = d->windowTitle(window);
            app.windows << (title.isNull() ? QStringLiteral("（无标题）") : title);
        }
    }
    co_return apps;
}

QCoro::Task<std::optional<UINode>> AXDriver::readWindow(qint64 pid)
{
    d->ready();
    if (d->wayland || !d->display || !d->reader)
        co_return std::nullopt;
    QFuture<WindowRead> reading = d->reader->read(pid);
    WindowRead read = co_await reading;
    if (!read.tree)
        co_return std::nullopt;
    // Elements of the earlier read stay valid until this one is complete.
    d->handles = std::move(read.handles);
    d->lastTree = read.tree;
    co_return std::move(read.tree);
}

QCoro::Task<std::optional<UIElementHit>> AXDriver::element(QPointF point)
{
    d->ready();
    if (d->wayland || !d->display || !d->bus)
        co_return std::nullopt;
    auto locating = d->accessibleAt(point.toPoint());
    const auto accessible = co_await std::move(locating);
    if (!accessible)
        co_return std::nullopt;
    UIElementHit hit;
    auto reading = d->readOne(*accessible);
    hit.node = co_await std::move(reading);
    QDBusPendingCall asking = d->bus->property(*accessible, kAccessible, QString::fromLatin1("Parent"));
    auto parent = AtspiBusClient::refProperty(co_await asking);
    while (parent && hit.ancestors.size() < 4) {
        QDBusPendingCall roleCall = d->bus->call(*parent, kAccessible, QString::fromLatin1("GetRole"));
        const auto role = AtspiBusClient::value(co_await roleCall);
        if (!role || role->toUInt() == ATSPI_ROLE_APPLICATION)
            break;
        auto ancestor = d->readOne(*parent);
        hit.ancestors.prepend(co_await std::move(ancestor));
        QDBusPendingCall parentCall = d->bus->property(*parent, kAccessible, QString::fromLatin1("Parent"));
        parent = AtspiBusClient::refProperty(co_await parentCall);
    }
    co_return hit;
}


namespace {

// The desktop's default editor, browser, mail, calendar and file manager under their common names.
std::optional<QString> defaultAppFor(const QString &name)
{
    static const QMap<QString, QByteArray> aliases{
        {"textedit", "text/plain"},  {"文本编辑", "text/plain"},  {"文本编辑器", "text/plain"},
        {"browser", "x-scheme-handler/https"}, {"浏览器", "x-scheme-handler/https"},
        {"mail", "x-scheme-handler/mailto"},   {"邮件", "x-scheme-handler/mailto"},
        {"calendar", "text/calendar"},         {"日历", "text/calendar"},
        {"files", "inode/directory"},          {"文件管理器", "inode/directory"}, {"文件", "inode/directory"},
    };
    const auto type = aliases.constFind(name.toLower());
    if (type == aliases.constEnd())
        return std::nullopt;
    GAppInfo *info = type->startsWith("x-scheme-handler/")
        ? g_app_info_get_default_for_uri_scheme(type->mid(17).constData())
        : g_app_info_get_default_for_type(type->constData(), FALSE);
    if (!info)
        return std::nullopt;
    const char *id = g_app_info_get_id(info);
    std::optional<QString> result = id ? std::optional<QString>(QString::fromUtf8(id)) : std::nullopt;
    g_object_unref(info);
    return result;
}

// The process and every process it started, as /proc tells them now.
QSet<qint64> processFamily(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray text = stat.read(1024);
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (close > 0 && fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid);
    }
    QSet<qint64> family{root};
    QList<qint64> open{root};
    while (!open.isEmpty()) {
        const qint64 parent = open.takeLast();
        for (auto it = children.constFind(parent); it != children.constEnd() && it.key() == parent; ++it)
            if (!family.contains(*it)) {
                family.insert(*it);
                open << *it;
            }
    }
    return family;
}

// The window class an application's windows carry: the entry's StartupWMClass, else its id
// without ".desktop" (what GTK and Qt applications set).
QString expectedWindowClass(GDesktopAppInfo *info, const QString &desktopId)
{
    if (const char *wmClass = g_desktop_app_info_get_startup_wm_class(info); wmClass && *wmClass)
        return QString::fromUtf8(wmClass);
    QString id = desktopId;
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

} // namespace

std::optional<CUAppEntry> AXDriver::resolveApp(const QList<CUAppEntry> &catalogue, const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    std::optional<CUAppEntry> found;
    for (const CUAppEntry &entry : catalogue) {
        QString id = entry.desktopId;
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        bool match = entry.name.compare(wanted, Qt::CaseInsensitive) == 0 || id.compare(wanted, Qt::CaseInsensitive) == 0
            || entry.desktopId.compare(wanted, Qt::CaseInsensitive) == 0;
        for (const QString &alias : entry.aliases)
            match = match || alias.compare(wanted, Qt::CaseInsensitive) == 0;
        if (!match)
            continue;
        // Two applications with the same name: the model must say which.
        if (found && found->desktopId != entry.desktopId)
            return std::nullopt;
        found = entry;
    }
    return found;
}

QCoro::Task<CUApp> AXDriver::openApp(QString name)
{
    d->ready();
    const QString wanted = name.trimmed();
    // A running application by its window class first.
    auto listing = listAppsAndWindows();
    const QList<CUApp> running = co_await std::move(listing);
    std::optional<CUApp> found;
    const QList<CUAppEntry> catalogue = d->options.catalogue ? d->options.catalogue() : QList<CUAppEntry>();
    auto entry = resolveApp(catalogue, wanted);
    if (!entry)
        if (const auto id = defaultAppFor(wanted))
            entry = resolveApp(catalogue, *id);
    for (const CUApp &app : running)
        if (app.name.compare(wanted, Qt::CaseInsensitive) == 0
            || (entry && entry->desktopId.startsWith(app.name, Qt::CaseInsensitive)))
            found = app;
    if (!found) {
        if (!entry)
            throw UIDriverError(QStringLiteral("没有找到叫「") + wanted + QStringLiteral("」的 App"));
        GDesktopAppInfo *info = g_desktop_app_info_new(entry->desktopId.toUtf8().constData());
        if (!info)
            throw UIDriverError(QStringLiteral("没有找到叫「") + wanted + QStringLiteral("」的 App"));
        const QString windowClass = expectedWindowClass(info, entry->desktopId);
        GError *error = nullptr;
        GPid launchedPid = 0;
        const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
            info, nullptr, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
            [](GDesktopAppInfo *, GPid pid, gpointer data) { *static_cast<GPid *>(data) = pid; }, &launchedPid, &error);
        g_object_unref(info);
        if (!launched) {
            const QString message = error ? QString::fromUtf8(error->message) : QString();
            if (error)
                g_error_free(error);
            throw UIDriverError(QStringLiteral("打不开「") + wanted + QStringLiteral("」：") + message);
        }
        // The launched application is the one whose window belongs to the process started (or
        // one it started) or carries the entry's window class; another window that comes to the
        // front meanwhile is not it. An application handed over to a running instance shows
        // only by its class.
        const auto deadline = QDateTime::currentMSecsSinceEpoch() + 8000;
        while (!found && QDateTime::currentMSecsSinceEpoch() < deadline) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            const QSet<qint64> family = launchedPid > 0 ? processFamily(launchedPid) : QSet<qint64>();
            for (Window window : d->windowList("_NET_CLIENT_LIST")) {
                const auto pid = d->windowPid(window);
                if (!pid || *pid == QCoreApplication::applicationPid())
                    continue;
                if (family.contains(*pid) || d->windowClass(window).compare(windowClass, Qt::CaseInsensitive) == 0) {
                    found = CUApp{*pid, entry->name, std::nullopt, {}, false};
                    break;
                }
            }
        }
        if (!found)
            throw UIDriverError(QStringLiteral("「") + wanted + QStringLiteral("」没有打开窗口"));
    }
    // Bring one of its windows forward through the window manager.
    for (Window window : d->windowList("_NET_CLIENT_LIST")) {
        if (d->windowPid(window) != found->pid)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = d->atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d->display, DefaultRootWindow(d->display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(d->display);
        break;
    }
    auto waiting = activate(found->pid, 3);
    co_await std::move(waiting);
    found->active = true;
    found->windows.clear();
    co_return *found;
}

QCoro::Task<CUApp> AXDriver::openURL(QUrl url)
{
    d->ready();
    // Only the browser that handles https opens it; never a shell.
    GAppInfo *browser = g_app_info_get_default_for_uri_scheme("https");
    if (!browser)
        throw UIDriverError(QStringLiteral("没有可以打开网址的浏览器"));
    GList *uris = g_list_append(nullptr, g_strdup(url.toString(QUrl::FullyEncoded).toUtf8().constData()));
    GError *error = nullptr;
    const gboolean launched = g_app_info_launch_uris(browser, uris, nullptr, &error);
    const QString browserName = QString::fromUtf8(g_app_info_get_display_name(browser));
    g_list_free_full(uris, g_free);
    g_object_unref(browser);
    if (!launched) {
        const QString message = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        throw UIDriverError(message);
    }
    std::optional<CUApp> front;
    const auto deadline = QDateTime::currentMSecsSinceEpoch() + 8000;
    while (QDateTime::currentMSecsSinceEpoch() < deadline && !front) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        if (const auto app = frontmostApp(); app && app->pid != QCoreApplication::applicationPid())
            front = app;
    }
    if (!front)
        throw UIDriverError(QStringLiteral("浏览器没有打开窗口"));
    front->name = browserName.isEmpty() ? QStringLiteral("浏览器") : browserName;
    co_return *front;
}

QCoro::Task<bool> AXDriver::activate(qint64 pid, double timeoutSeconds)
{
    d->ready();
    const auto deadline = QDateTime::currentMSecsSinceEpoch() + qint64(timeoutSeconds * 1000);
    while (QDateTime::currentMSecsSinceEpoch() < deadline) {
        if (const auto front = frontmostApp(); front && front->pid == pid)
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
    }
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
    return d->askFront<UIFrontState>([pid](const X11Windows &x) { return UIFrontState{systemDialogOf(x, pid), frontmostOf(x)}; });
}

QCoro::Task<bool> AXDriver::press(QList<int> path)
{
    d->ready();
    auto finding = d->handleOf(path);
    const std::optional<AtspiRef> handle = co_await std::move(finding);
    if (!handle)
        co_return false;
    const AtspiRef accessible = *handle;
    QDBusPendingCall listing = d->bus->call(accessible, kAction, QString::fromLatin1("GetActions"));
    const QDBusMessage actions = co_await listing;
    QStringList names;
    if (!AtspiBusClient::failed(actions) && !actions.arguments().isEmpty()
        && actions.arguments().constFirst().canConvert<QDBusArgument>()) {
        const QDBusArgument list = actions.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString name, description, binding;
            list.beginStructure();
            list >> name >> description >> binding;
            list.endStructure();
            names << name;
        }
        list.endArray();
    }
    // Toolkits differ in case: GTK says "click", Qt "Press".
    const QStringList wanted{QStringLiteral("click"), QStringLiteral("press"), QStringLiteral("activate")};
    for (const QString &action : wanted)
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).compare(action, Qt::CaseInsensitive) == 0) {
                const QVariantList index{int(i)};
                QDBusPendingCall doing = d->bus->call(accessible, kAction, QString::fromLatin1("DoAction"), index);
                const auto done = AtspiBusClient::value(co_await doing);
                if (done && done->toBool())
                    co_return true;
            }
    // A click at the centre only when that point shows this very element.
    const QVariantList onScreen{QVariant::fromValue(kScreenCoordinates)};
    QDBusPendingCall extents = d->bus->call(accessible, kComponent, QString::fromLatin1("GetExtents"), onScreen);
    const auto frame = AtspiBusClient::rect(co_await extents);
    if (!frame || frame->width() <= 0 || !d->xtest)
        co_return false;
    const QPoint centre = QRectF(*frame).center().toPoint();
    auto locating = d->accessibleAt(centre);
    const auto there = co_await std::move(locating);
    if (!there || *there != accessible)
        co_return false;
    d->fakeClick(centre);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return true;
}

QCoro::Task<bool> AXDriver::click(QPointF point)
{
    d->ready();
    if (!d->xtest)
        co_return false;
    d->fakeClick(point.toPoint());
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return true;
}

QCoro::Task<bool> AXDriver::type(QList<int> path, QString text, bool replace)
{
    d->ready();
    auto finding = d->handleOf(path);
    const std::optional<AtspiRef> handle = co_await std::move(finding);
    if (!handle)
        co_return false;
    const AtspiRef accessible = *handle;
    QDBusPendingCall roleCall = d->bus->call(accessible, kAccessible, QString::fromLatin1("GetRole"));
    const auto role = AtspiBusClient::value(co_await roleCall);
    if (!role || role->toUInt() == ATSPI_ROLE_PASSWORD_TEXT)
        co_return false;
    auto owning = d->bus->processOf(accessible.service);
    const auto pid = co_await std::move(owning);
    // Keys go only to the target's active window and to the element holding the focus.
    if (!pid)
        co_return false;
    auto asking = d->askFront<std::optional<CUApp>>(frontmostOf);
    const std::optional<CUApp> front = co_await std::move(asking);
    if (!front || front->pid != *pid)
        co_return false;
    QDBusPendingCall grabbing = d->bus->call(accessible, kComponent, QString::fromLatin1("GrabFocus"));
    co_await grabbing;
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    auto checking = d->focused(accessible);
    if (!co_await std::move(checking))
        co_return false;

    const QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
    const QString lastPiece = pieces.isEmpty() ? text : pieces.last();
    if (!d->inWebArea(path)) {
        std::optional<QVariant> done;
        if (replace) {
            const QVariantList contents{text};
            QDBusPendingCall setting = d->bus->call(accessible, kEditableText, QString::fromLatin1("SetTextContents"), contents);
            done = AtspiBusClient::value(co_await setting);
        } else {
            QDBusPendingCall asking = d->bus->property(accessible, kText, QString::fromLatin1("CaretOffset"));
            if (const auto caret = AtspiBusClient::value(co_await asking)) {
                const QVariantList insertion{caret->toInt(), text, int(text.size())};
                QDBusPendingCall inserting = d->bus->call(accessible, kEditableText, QString::fromLatin1("InsertText"), insertion);
                done = AtspiBusClient::value(co_await inserting);
            }
        }
        if (done && done->toBool()) {
            auto reading = d->readOne(accessible);
            const auto value = (co_await std::move(reading)).value;
            if (value && value->contains(lastPiece))
                co_return true;
        }
    }
    if (!d->input || !d->input->isAvailable())
        co_return false;
    if (replace) {
        d->input->sendKeyChord(QStringLiteral("ctrl+a"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    }
    // The focus may have moved while waiting.
    auto stillFocused = d->focused(accessible);
    if (!co_await std::move(stillFocused))
        co_return false;
    d->input->typeText(text);
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    auto afterTyping = d->readOne(accessible);
    const auto value = (co_await std::move(afterTyping)).value;
    if (!value)
        co_return true;
    co_return value->contains(lastPiece);
}


QString AXDriver::keysymName(quint16 keyCode)
{
    static const QMap<quint16, QString> names{
        {36, "Return"},  {48, "Tab"},   {49, "space"},  {51, "BackSpace"}, {117, "Delete"}, {53, "Escape"},
        {126, "Up"},     {125, "Down"}, {123, "Left"},  {124, "Right"},    {115, "Home"},   {119, "End"},
        {116, "Prior"},  {121, "Next"}, {122, "F1"},    {120, "F2"},       {99, "F3"},      {118, "F4"},
        {96, "F5"},      {97, "F6"},
        {0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "z"},  {7, "x"},  {8, "c"},
        {9, "v"},  {11, "b"}, {12, "q"}, {13, "w"}, {14, "e"}, {15, "r"}, {16, "y"}, {17, "t"}, {31, "o"},
        {32, "u"}, {34, "i"}, {35, "p"}, {37, "l"}, {38, "j"}, {40, "k"}, {45, "n"}, {46, "m"},
        {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"}, {28, "8"},
        {29, "0"}, {24, "equal"}, {27, "minus"}, {30, "bracketright"}, {33, "bracketleft"}, {41, "semicolon"},
        {43, "comma"}, {44, "slash"}, {47, "period"},
    };
    return names.value(keyCode);
}

QCoro::Task<void> AXDriver::key(quint16 keyCode, quint64 flags)
{
    d->ready();
    const QString name = keysymName(keyCode);
    if (name.isEmpty() || !d->input || !d->input->isAvailable())
        co_return;
    // The user's own modifiers would mix into the combination.
    for (int waited = 0; waited < 400 && d->input->modifiersHeld(); waited += 40)
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
    QStringList chord;
    // Both "cmd" and "ctrl" are Control here; nothing reaches Super.
    if (flags & (0x40000 | 0x100000))
        chord << QStringLiteral("ctrl");
    if (flags & 0x80000)
        chord << QStringLiteral("alt");
    if (flags & 0x20000)
        chord << QStringLiteral("shift");
    chord << name;
    if (keyCode == 53)
        d->ownEscapes->posted();
    d->input->sendKeyChord(chord.join(u'+'));
    co_await QCoro::sleepFor(std::chrono::milliseconds(120));
}

QCoro::Task<void> AXDriver::scroll(std::optional<QPointF> point, int lines)
{
    d->ready();
    if (!d->xtest)
        co_return;
    if (point)
        XTestFakeMotionEvent(d->display, -1, int(point->x()), int(point->y()), CurrentTime);
    const unsigned button = lines > 0 ? 4 : 5;
    for (int i = 0; i < std::min(std::abs(lines), 30); ++i) {
        XTestFakeButtonEvent(d->display, button, True, CurrentTime);
        XTestFakeButtonEvent(d->display, button, False, CurrentTime);
    }
    XFlush(d->display);
    co_await QCoro::sleepFor(std::chrono::milliseconds(120));
}

QCoro::Task<std::optional<QImage>> AXDriver::screenshot(qint64 pid, double maxWidth, QList<QRectF> mask)
{
    d->ready();
    if (!canCaptureScreen())
        co_return std::nullopt;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        co_return std::nullopt;
    // The target's window: the active one when it is the target's, else its largest viewable one.
    const QList<Window> stacking = d->windowList("_NET_CLIENT_LIST_STACKING");
    std::optional<Window> chosen;
    const auto active = d->activeWindow();
    if (active && d->windowPid(*active) == pid && d->viewable(*active))
        chosen = active;
    qint64 largest = 0;
    for (Window window : stacking) {
        if (chosen || d->windowPid(window) != pid || !d->viewable(window))
            continue;
        const auto frame = d->frameOf(window);
        if (frame && frame->width() > 60 && frame->height() > 60 && qint64(frame->width()) * frame->height() > largest) {
            largest = qint64(frame->width()) * frame->height();
            chosen = window;
        }
    }
    if (!chosen)
        co_return std::nullopt;
    const auto frame = d->frameOf(*chosen);
    if (!frame)
        co_return std::nullopt;
    QImage image = screen->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height()).toImage();
    if (image.isNull())
        co_return std::nullopt;
    const double sx = double(image.width()) / std::max(1, frame->width());
    const double sy = double(image.height()) / std::max(1, frame->height());
    QPainter painter(&image);
    const QColor grey = QColor::fromRgbF(0.1, 0.1, 0.1);
    auto cover = [&](const QRectF &r) {
        painter.fillRect(QRectF((r.x() - frame->x()) * sx - 2, (r.y() - frame->y()) * sy - 2, r.width() * sx + 4,
                                r.height() * sy + 4),
                         grey);
    };
    // The capture copies the screen: every window above the target is painted over, the panel included.
    bool above = false;
    for (Window window : stacking) {
        if (window == *chosen) {
            above = true;
            continue;
        }
        if (above && d->viewable(window))
            if (const auto other = d->frameOf(window); other && other->intersects(*frame))
                cover(QRectF(other->intersected(*frame)));
    }
    for (const QRectF &r : mask)
        cover(r);
    painter.end();
    if (image.width() > maxWidth && maxWidth > 0)
        image = image.scaledToWidth(int(maxWidth), Qt::SmoothTransformation);
    co_return image;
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
    co_return CUApp{};
}

QCoro::Task<CUApp> NullUIDriver::openURL(QUrl)
{
    throw UIDriverError(m_reason.isEmpty() ? QStringLiteral("没有可以打开网址的浏览器") : m_reason);
    co_return CUApp{};
}

std::shared_ptr<UIDriver> createDesktopUIDriver(AXDriver::Options options)
{
    if (isWaylandSession())
        return std::make_shared<NullUIDriver>(kWaylandRefusal);
    return std::make_shared<AXDriver>(std::move(options));
}
