#include "X11SyntheticInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

extern "C" {
#include <xdo.h>
}
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

struct X11SyntheticInput::Private
{
    Display *display = nullptr;
    xdo_t *xdo = nullptr;
    QString error;
    // Watchers of the active window; the root's property changes are read on the GUI thread.
    std::unique_ptr<QSocketNotifier> notifier;
    QList<std::weak_ptr<std::function<void()>>> watchers;

    void readEvents()
    {
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        bool changed = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == active)
                changed = true;
        }
        if (!changed)
            return;
        // A watcher may drop its subscription from inside its call.
        const auto current = watchers;
        for (const auto &weak : current) {
            if (const auto watcher = weak.lock())
                (*watcher)();
        }
        watchers.removeIf([](const auto &weak) { return weak.expired(); });
    }

    std::optional<unsigned long> cardinalProperty(Window window, const char *name) const
    {
        Atom property = XInternAtom(display, name, True);
        if (property == None)
            return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &after, &data)
                != Success
            || !data)
            return std::nullopt;
        std::optional<unsigned long> value;
        if (count == 1 && format == 32)
            value = *reinterpret_cast<unsigned long *>(data);
        XFree(data);
        return value;
    }

    QList<Window> clientWindows() const
    {
        QList<Window> windows;
        Atom property = XInternAtom(display, "_NET_CLIENT_LIST", True);
        if (property == None)
            return windows;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, XA_WINDOW, &type,
                               &format, &count, &after, &data)
                == Success
            && data) {
            if (format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    windows << reinterpret_cast<const Window *>(data)[i];
            XFree(data);
        }
        return windows;
    }

    // The window's class: its instance name as the id, its class as the name.
    void readClass(Window window, FrontApplication &app) const
    {
        XClassHint hint{nullptr, nullptr};
        if (!XGetClassHint(display, window, &hint))
            return;
        app.appId = QString::fromLocal8Bit(hint.res_name);
        app.name = QString::fromLocal8Bit(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }

    Window activeWindow() const
    {
        const Window root = DefaultRootWindow(display);
        if (auto active = cardinalProperty(root, "_NET_ACTIVE_WINDOW"); active && *active != None)
            return Window(*active);
        // No window manager: the window with the input focus, up to its top-level client.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        while (focus != None && focus != PointerRoot && focus != root) {
            if (cardinalProperty(focus, "_NET_WM_PID"))
                return focus;
            Window parent = None, rootReturn = None;
            Window *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, focus, &rootReturn, &parent, &children, &n))
                break;
            if (children)
                XFree(children);
            focus = parent;
        }
        return None;
    }
};

namespace {
int ignoreErrors(Display *, XErrorEvent *)
{
    // A window that went away between two requests is not worth a crash.
    return 0;
}
} // namespace

X11SyntheticInput::X11SyntheticInput()
    : d(std::make_unique<Private>())
{
    if (QGuiApplication::platformName() == QLatin1String("wayland") || qEnvironmentVariableIsEmpty("DISPLAY")) {
        d->error = QCoreApplication::translate("DesktopAccess", "只有在 X11 桌面会话中才能读取和输入其他应用的文字。");
        return;
    }
    d->display = XOpenDisplay(nullptr);
    if (!d->display) {
        d->error = QCoreApplication::translate("DesktopAccess", "无法连接 X11 显示服务。");
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d->display, &event, &error, &major, &minor)) {
        d->error = QCoreApplication::translate("DesktopAccess", "X11 显示服务不支持模拟输入（XTest）。");
        return;
    }
    XSetErrorHandler(ignoreErrors);
    d->xdo = xdo_new_with_opened_display(d->display, nullptr, 0);
    if (!d->xdo)
        d->error = QCoreApplication::translate("DesktopAccess", "无法初始化模拟输入。");
}

X11SyntheticInput::~X11SyntheticInput()
{
    if (d->xdo)
        xdo_free(d->xdo); // closes the display it was given
    else if (d->display)
        XCloseDisplay(d->display);
}

bool X11SyntheticInput::isAvailable() const
{
    return d->xdo != nullptr;
}

QString X11SyntheticInput::errorString() const
{
    return d->error;
}

std::optional<FrontApplication> X11SyntheticInput::frontmostApplication()
{
    if (!d->xdo)
        return std::nullopt;
    const Window window = d->activeWindow();
    if (window == None)
        return std::nullopt;
    FrontApplication app;
    app.window = window;
    app.pid = qint64(d->cardinalProperty(window, "_NET_WM_PID").value_or(0));
    d->readClass(window, app);
    return app;
}

std::optional<FrontApplication> X11SyntheticInput::clipboardOwner()
{
    if (!d->display)
        return std::nullopt;
    const Window owner = XGetSelectionOwner(d->display, XInternAtom(d->display, "CLIPBOARD", False));
    if (owner == None)
        return std::nullopt;
    Window named = owner;
    std::optional<unsigned long> pid = d->cardinalProperty(owner, "_NET_WM_PID");
    if (!pid)
        if (const auto leader = d->cardinalProperty(owner, "WM_CLIENT_LEADER"); leader && *leader != None) {
            named = Window(*leader);
            pid = d->cardinalProperty(named, "_NET_WM_PID");
        }
    if (!pid || *pid == 0)
        return std::nullopt;
    FrontApplication app;
    app.pid = qint64(*pid);
    // Named as the desktop shows it: by a window of its own on the desktop, else by the owner.
    for (const Window client : d->clientWindows())
        if (d->cardinalProperty(client, "_NET_WM_PID") == pid) {
            named = client;
            app.window = client;
            break;
        }
    d->readClass(named, app);
    return app;
}

bool X11SyntheticInput::modifiersHeld()
{
    if (!d->display)
        return false;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(d->display, DefaultRootWindow(d->display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return (mask & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) != 0;
}

bool X11SyntheticInput::sendKeyChord(const QString &chord)
{
    if (!d->xdo)
        return false;
    const bool sent = xdo_send_keysequence_window(d->xdo, CURRENTWINDOW, chord.toUtf8().constData(), 0) == 0;
    XFlush(d->display);
    return sent;
}

namespace {

KeySym keysymFor(char32_t codePoint)
{
    switch (codePoint) {
    case U'\n':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    default:
        // Latin-1 keysyms equal their code point; all others are Unicode keysyms.
        return codePoint < 0x100 ? KeySym(codePoint) : KeySym(0x01000000 | codePoint);
    }
}

// How long the target gets to read a changed keymap, and to read the keys typed with it,
// before the keymap changes again.
const useconds_t KeymapSettleUs = 40000;

} // namespace

bool X11SyntheticInput::typeText(const QString &text)
{
    if (!d->xdo)
        return false;
    if (text.isEmpty())
        return true;
    Display *display = d->display;
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym *mapping = XGetKeyboardMapping(display, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &perKeycode);
    if (!mapping)
        return false;

    // Characters missing from the keymap go on free keycodes for the time of typing. The
    // keymap stays until the target had time to read the keys: a target that reloads its
    // keymap late would otherwise see an empty key (what libxdo's per-key remap runs into).
    QList<KeyCode> freeKeycodes;
    for (int code = maxKeycode; code >= minKeycode; --code) {
        bool empty = true;
        for (int i = 0; i < perKeycode; ++i)
            empty = empty && mapping[(code - minKeycode) * perKeycode + i] == NoSymbol;
        if (empty)
            freeKeycodes << KeyCode(code);
    }
    XFree(mapping);

    struct Stroke
    {
        KeyCode code;
        bool shift;
    };
    QList<Stroke> strokes;
    QList<QPair<KeyCode, KeySym>> remapped;
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    for (char32_t codePoint : text.toUcs4()) {
        const KeySym sym = keysymFor(codePoint);
        KeyCode code = XKeysymToKeycode(display, sym);
        if (code != 0) {
            const bool plain = XkbKeycodeToKeysym(display, code, 0, 0) == sym;
            const bool shifted = !plain && XkbKeycodeToKeysym(display, code, 0, 1) == sym;
            if (plain || shifted) {
                strokes.append({code, shifted});
                continue;
            }
        }
        auto known = std::find_if(remapped.begin(), remapped.end(), [sym](const auto &p) { return p.second == sym; });
        if (known != remapped.end()) {
            strokes.append({known->first, false});
            continue;
        }
        if (remapped.size() >= freeKeycodes.size())
            return false; // more distinct characters than free keys: the caller sends smaller chunks
        const KeyCode spare = freeKeycodes.at(remapped.size());
        remapped.append({spare, sym});
        strokes.append({spare, false});
    }

    for (const auto &[code, sym] : remapped) {
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(display, code, 2, syms, 1);
    }
    if (!remapped.isEmpty()) {
        XSync(display, False);
        usleep(KeymapSettleUs);
    }
    for (const Stroke &stroke : strokes) {
        if (stroke.shift && shiftCode)
            XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display, stroke.code, True, CurrentTime);
        XTestFakeKeyEvent(display, stroke.code, False, CurrentTime);
        if (stroke.shift && shiftCode)
            XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    }
    XSync(display, False);
    if (!remapped.isEmpty()) {
        usleep(KeymapSettleUs);
        for (const auto &[code, sym] : remapped) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(display, code, 2, none, 1);
        }
        XSync(display, False);
    }
    return true;
}

bool X11SyntheticInput::activateWindow(quint64 window)
{
    if (!d->display || window == 0)
        return false;
    const Window root = DefaultRootWindow(d->display);
    if (d->cardinalProperty(root, "_NET_ACTIVE_WINDOW")) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = XInternAtom(d->display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        // Source 2 (a pager): window managers honour it without a user timestamp.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d->display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        // No window manager keeps an active window: the input focus is all there is.
        XSetInputFocus(d->display, Window(window), RevertToParent, CurrentTime);
    }
    XFlush(d->display);
    return true;
}

DesktopSubscription X11SyntheticInput::watchFrontmost(std::function<void()> changed)
{
    if (!d->display || !changed)
        return {};
    if (!d->notifier) {
        XSelectInput(d->display, DefaultRootWindow(d->display), PropertyChangeMask);
        XFlush(d->display);
        d->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d->display), QSocketNotifier::Read);
        QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [this] { d->readEvents(); });
    }
    auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
    d->watchers.append(watcher);
    return watcher;
}

std::unique_ptr<SyntheticInputInterface> createDesktopSyntheticInput()
{
    auto x11 = std::make_unique<X11SyntheticInput>();
    if (!x11->isAvailable())
        return std::make_unique<NullSyntheticInput>(x11->errorString());
    return x11;
}

