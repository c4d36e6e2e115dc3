#pragma once

// What the files of the desktop driver share: the driver's state, the window manager's view
// of the desktop and the readers that run on threads of their own. Included by them only.

#include "AXDriver.h"

#include "AtspiBusClient.h"
#include "WorkerThread.h"
#include "X11SyntheticInput.h"
#include "XInputEscWatch.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QMap>

#include <utility>

// X11 defines names that Qt's keywords and types clash with: it comes after Qt here.
#include "AtspiRoles.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace AXDriverDetail {

constexpr int kMaxNodes = 1500;
constexpr int kMaxDepth = 30;
constexpr int kMaxChildren = 300;
constexpr int kTimeoutMs = 1000;
constexpr int kInFlight = 16;
constexpr int kMaxTextRead = 4000;
// Why no other app can be driven under Wayland, in the interface language.
QString waylandRefusal();

inline const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
inline const QString kText = QStringLiteral("org.a11y.atspi.Text");
inline const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
inline const QString kValue = QStringLiteral("org.a11y.atspi.Value");
inline const QString kAction = QStringLiteral("org.a11y.atspi.Action");
constexpr uint kScreenCoordinates = 0;

// Names of other applications are cut and cleaned before anything reads them.
std::optional<QString> cleanText(std::optional<QString> value);

// One element, read like an element of a tree.
QCoro::Task<UINode> readElement(const AtspiBusClient &bus, AtspiRef ref);

// A window as read, with the bus handle of every element by its path.
struct WindowRead
{
    std::optional<UINode> tree;
    QMap<QList<int>, AtspiRef> handles;
};

// Reads windows on a thread of its own, over a bus connection of its own: a window of a
// thousand elements answers with thousands of replies, and handling them would hold the
// interface for tens of milliseconds at a time. Only the finished tree comes back.
class WindowReader
{
public:
    WindowReader() : m_bus(kTimeoutMs, QStringLiteral("reader")), m_thread(QStringLiteral("ondrava-atspi-reader")) {}

    // Elements off `screen` (root coordinates) are left out; an empty one keeps them all.
    QFuture<WindowRead> read(qint64 pid, QRect screen);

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

    // The whole X screen, every monitor of it, in root coordinates.
    QRect screenArea() const
    {
        if (!display)
            return {};
        const int screen = DefaultScreen(display);
        return QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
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

// The application of the active window.
std::optional<CUApp> frontmostOf(const X11Windows &x);
// Whether a password prompt of the system (polkit, the keyring, pinentry) shows beside `pid`.
bool systemDialogOf(const X11Windows &x, qint64 pid);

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

} // namespace AXDriverDetail

struct AXDriver::Private : AXDriverDetail::X11Windows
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
    std::unique_ptr<AXDriverDetail::WindowReader> reader;
    std::unique_ptr<AXDriverDetail::FrontReader> front;
    QMap<QList<int>, AtspiRef> handles;
    std::optional<UINode> lastTree;
    std::shared_ptr<XInputEscWatch::OwnEscapes> ownEscapes = std::make_shared<XInputEscWatch::OwnEscapes>();

    // On the front reader's thread and connection; when that connection could not open, here:
    // an answer late by a busy X server is better than none.
    template <typename Answer>
    QCoro::Task<Answer> askFront(std::function<Answer(const AXDriverDetail::X11Windows &)> question)
    {
        if (!front || !front->isOpen())
            co_return question(*this);
        QFuture<Answer> asking = front->ask(std::move(question));
        co_return co_await asking;
    }

    QCoro::Task<UINode> readOne(AtspiRef ref) { return AXDriverDetail::readElement(*bus, std::move(ref)); }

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
        const QVariantList at{point.x(), point.y(), QVariant::fromValue(AXDriverDetail::kScreenCoordinates)};
        for (int depth = 0; current && depth < AXDriverDetail::kMaxDepth; ++depth) {
            QDBusPendingCall asking =
                bus->call(*current, AXDriverDetail::kComponent, QString::fromLatin1("GetAccessibleAtPoint"), at);
            const auto inner = AtspiBusClient::ref(co_await asking);
            if (!inner || *inner == *current)
                break;
            current = inner;
        }
        co_return current;
    }

    // The bus handle of an element of the last read, once the driver is ready and this
    // connection has joined the bus: the tree came through the reader's connection, and this one
    // joins on first use.
    QCoro::Task<std::optional<AtspiRef>> handleOf(QList<int> path)
    {
        ready();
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
        QDBusPendingCall asking = bus->call(ref, AXDriverDetail::kAccessible, QString::fromLatin1("GetState"));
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
        bus = std::make_unique<AtspiBusClient>(AXDriverDetail::kTimeoutMs);
        reader = std::make_unique<AXDriverDetail::WindowReader>();
        front = std::make_unique<AXDriverDetail::FrontReader>();
    }

    void fakeClick(QPoint point) const
    {
        XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
};
