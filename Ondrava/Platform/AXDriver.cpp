#include "AXDriver.h"

#include "AccessibilityBus.h"
#include "DesktopSession.h"
#include "X11SyntheticInput.h"
#include "XInputEscWatch.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QScreen>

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
const int kSliceMs = 8;
const QString kWaylandRefusal = QStringLiteral("代办需要 X11 桌面会话，Wayland 下无法操作其他 App");

std::optional<QString> takeText(gchar *text, GError *error)
{
    if (error) {
        g_error_free(error);
        g_free(text);
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    QString value = QString::fromUtf8(text);
    g_free(text);
    // Names of other applications are cut and cleaned before anything reads them.
    if (value.size() > 2000)
        value.truncate(2000);
    for (QChar &c : value)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t')
            c = u' ';
    return value;
}

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    AtspiStateSet *set = atspi_accessible_get_state_set(accessible);
    if (!set)
        return false;
    const bool result = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return result;
}

AtspiRole roleOf(AtspiAccessible *accessible)
{
    return atspiRoleOf(accessible);
}

} // namespace

struct AXDriver::Private
{
    Options options;
    Display *display = nullptr;
    bool wayland = false;
    bool xtest = false;
    std::unique_ptr<X11SyntheticInput> input;
    QMap<QList<int>, AtspiAccessible *> handles;
    std::optional<UINode> lastTree;
    std::shared_ptr<XInputEscWatch::OwnEscapes> ownEscapes = std::make_shared<XInputEscWatch::OwnEscapes>();

    ~Private()
    {
        clearHandles();
        if (display)
            XCloseDisplay(display);
    }

    void clearHandles()
    {
        for (AtspiAccessible *accessible : std::as_const(handles))
            g_object_unref(accessible);
        handles.clear();
    }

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
        return takeText(g_strdup(title.toUtf8().constData()), nullptr).value_or(QString());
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

    AtspiAccessible *application(qint64 pid) const
    {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        if (!desktop)
            return nullptr;
        // The cached list misses applications that started since, unless the bus's events ran.
        atspi_accessible_clear_cache(desktop);
        AtspiAccessible *found = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < count && !found; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app)
                continue;
            if (qint64(atspi_accessible_get_process_id(app, nullptr)) == pid)
                found = app;
            else
                g_object_unref(app);
        }
        g_object_unref(desktop);
        return found;
    }

    AtspiAccessible *targetWindow(AtspiAccessible *app) const
    {
        AtspiAccessible *first = nullptr;
        AtspiAccessible *active = nullptr;
        const gint count = atspi_accessible_get_child_count(app, nullptr);
        for (gint i = 0; i < count && !active; ++i) {
            AtspiAccessible *window = atspi_accessible_get_child_at_index(app, i, nullptr);
            if (!window)
                continue;
            if (hasState(window, ATSPI_STATE_ACTIVE))
                active = window;
            else if (!first)
                first = window;
            else
                g_object_unref(window);
        }
        if (active) {
            if (first)
                g_object_unref(first);
            return active;
        }
        return first;
    }

    std::optional<QRectF> extents(AtspiAccessible *accessible) const
    {
        AtspiComponent *component = atspi_accessible_get_component_iface(accessible);
        if (!component)
            return std::nullopt;
        GError *error = nullptr;
        AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        if (error || !rect) {
            if (error)
                g_error_free(error);
            return std::nullopt;
        }
        const QRectF frame(rect->x, rect->y, rect->width, rect->height);
        g_free(rect);
        return frame;
    }

    std::optional<QString> attribute(AtspiAccessible *accessible, const char *name) const
    {
        GHashTable *attributes = atspi_accessible_get_attributes(accessible, nullptr);
        if (!attributes)
            return std::nullopt;
        std::optional<QString> value;
        if (const auto *text = static_cast<const gchar *>(g_hash_table_lookup(attributes, name)))
            value = QString::fromUtf8(text);
        g_hash_table_unref(attributes);
        return value;
    }

    std::optional<QString> textValue(AtspiAccessible *accessible, AtspiRole role) const
    {
        // The text of a password field is never read.
        if (role == ATSPI_ROLE_PASSWORD_TEXT)
            return std::nullopt;
        if (role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_RADIO_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON)
            return hasState(accessible, ATSPI_STATE_CHECKED) ? QStringLiteral("1") : QStringLiteral("0");
        if (AtspiText *text = atspi_accessible_get_text_iface(accessible)) {
            const gint length = atspi_text_get_character_count(text, nullptr);
            gchar *content = atspi_text_get_text(text, 0, std::min(length, 4000), nullptr);
            g_object_unref(text);
            return takeText(content, nullptr);
        }
        if (AtspiValue *value = atspi_accessible_get_value_iface(accessible)) {
            const double current = atspi_value_get_current_value(value, nullptr);
            g_object_unref(value);
            return QString::number(current);
        }
        return std::nullopt;
    }

    UINode shallowNode(AtspiAccessible *accessible) const
    {
        UINode node;
        const AtspiRole role = roleOf(accessible);
        const auto [ax, subrole] = axRole(accessible, role);
        node.role = ax;
        node.subrole = subrole;
        node.title = takeText(atspi_accessible_get_name(accessible, nullptr), nullptr);
        if (node.title && node.title->isEmpty())
            node.title.reset();
        node.label = takeText(atspi_accessible_get_description(accessible, nullptr), nullptr);
        if (node.label && node.label->isEmpty())
            node.label.reset();
        node.placeholder = attribute(accessible, "placeholder-text");
        node.identifier = takeText(atspi_accessible_get_accessible_id(accessible, nullptr), nullptr);
        if (node.identifier && node.identifier->isEmpty())
            node.identifier.reset();
        node.value = textValue(accessible, role);
        AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
        if (states) {
            node.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED)
                || atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE);
            node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
            g_object_unref(states);
        }
        node.frame = extents(accessible);
        return node;
    }

    struct Walk
    {
        QMap<QList<int>, AtspiAccessible *> handles;
        int count = 0;
        QElapsedTimer sinceYield;
    };

    // Every call here is a round trip to the other application; the walk gives the event loop
    // a turn every few milliseconds, so the interface keeps drawing through a large tree.
    QCoro::Task<UINode> build(AtspiAccessible *accessible, QList<int> path, int depth, Walk &walk)
    {
        ++walk.count;
        g_object_ref(accessible);
        walk.handles.insert(path, accessible);
        UINode node = shallowNode(accessible);
        node.path = path;
        if (depth < kMaxDepth && walk.count < kMaxNodes) {
            const gint children = std::min(atspi_accessible_get_child_count(accessible, nullptr), kMaxChildren);
            for (gint i = 0; i < children; ++i) {
                if (walk.count > kMaxNodes - 1)
                    break;
                if (walk.sinceYield.elapsed() >= kSliceMs) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                    walk.sinceYield.restart();
                }
                AtspiAccessible *child = atspi_accessible_get_child_at_index(accessible, i, nullptr);
                if (!child)
                    continue;
                if (roleOf(child) != ATSPI_ROLE_APPLICATION) {
                    auto inner = build(child, path + QList<int>{i}, depth + 1, walk);
                    node.children << co_await std::move(inner);
                }
                g_object_unref(child);
            }
        }
        co_return node;
    }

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

    AtspiAccessible *accessibleAt(QPoint point) const
    {
        const auto window = windowAt(point);
        if (!window)
            return nullptr;
        const auto pid = windowPid(*window);
        if (!pid)
            return nullptr;
        AtspiAccessible *app = application(*pid);
        if (!app)
            return nullptr;
        AtspiAccessible *current = targetWindow(app);
        g_object_unref(app);
        for (int depth = 0; current && depth < kMaxDepth; ++depth) {
            AtspiComponent *component = atspi_accessible_get_component_iface(current);
            if (!component)
                break;
            AtspiAccessible *inner = atspi_component_get_accessible_at_point(component, point.x(), point.y(),
                                                                            ATSPI_COORD_TYPE_SCREEN, nullptr);
            g_object_unref(component);
            if (!inner || inner == current) {
                if (inner)
                    g_object_unref(inner);
                break;
            }
            g_object_unref(current);
            current = inner;
        }
        return current;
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
    if (!d->wayland) {
        d->display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        d->xtest = d->display && XTestQueryExtension(d->display, &event, &error, &major, &minor);
        d->input = std::make_unique<X11SyntheticInput>();
        atspi_init();
        // No grace for applications seen for the first time: each read sees them anew, and a
        // hung one would hold every call for the library's default time.
        atspi_set_timeout(kTimeoutMs, 0);
    }
}

AXDriver::~AXDriver() = default;

void AXDriver::setCatalogue(std::function<QList<CUAppEntry>()> catalogue)
{
    d->options.catalogue = std::move(catalogue);
}

bool AXDriver::isTrusted() const
{
    if (d->wayland || !d->display || !d->xtest)
        return false;
    DBusAccessibilityBus bus;
    return bus.isEnabled() && XInputEscWatch::isAvailable(d->display);
}

bool AXDriver::canCaptureScreen() const
{
    return !d->wayland && d->display;
}

QString AXDriver::unavailableReason() const
{
    return d->wayland ? kWaylandRefusal : QString();
}

QCoro::Task<QList<CUApp>> AXDriver::listAppsAndWindows()
{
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
    if (d->wayland || !d->display)
        co_return std::nullopt;
    AtspiAccessible *app = d->application(pid);
    if (!app)
        co_return std::nullopt;
    AtspiAccessible *window = d->targetWindow(app);
    g_object_unref(app);
    if (!window)
        co_return std::nullopt;
    // An application that stopped answering would make every further call wait out its
    // timeout, for over a thousand elements: one unanswered call and the window is unreadable.
    GError *unanswered = nullptr;
    atspi_accessible_get_role(window, &unanswered);
    if (unanswered) {
        g_error_free(unanswered);
        g_object_unref(window);
        co_return std::nullopt;
    }
    // A top-level child of the application is its window, whatever role the toolkit gives it
    // (a plain Qt widget window says "filler").
    const auto [role, subrole] = axRole(window, roleOf(window));
    Private::Walk walk;
    walk.sinceYield.start();
    auto walking = d->build(window, {}, 0, walk);
    UINode tree = co_await std::move(walking);
    g_object_unref(window);
    // Elements of the earlier read stay valid until this one is complete.
    d->clearHandles();
    d->handles = std::move(walk.handles);
    if (role != QLatin1String("AXDialog"))
        tree.role = QStringLiteral("AXWindow");
    d->lastTree = tree;
    co_return tree;
}

QCoro::Task<std::optional<UIElementHit>> AXDriver::element(QPointF point)
{
    if (d->wayland || !d->display)
        co_return std::nullopt;
    AtspiAccessible *accessible = d->accessibleAt(point.toPoint());
    if (!accessible)
        co_return std::nullopt;
    UIElementHit hit{d->shallowNode(accessible), {}};
    AtspiAccessible *parent = atspi_accessible_get_parent(accessible, nullptr);
    g_object_unref(accessible);
    while (parent && hit.ancestors.size() < 4) {
        if (roleOf(parent) == ATSPI_ROLE_APPLICATION)
            break;
        hit.ancestors.prepend(d->shallowNode(parent));
        AtspiAccessible *next = atspi_accessible_get_parent(parent, nullptr);
        g_object_unref(parent);
        parent = next;
    }
    if (parent)
        g_object_unref(parent);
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
        GError *error = nullptr;
        const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        g_object_unref(info);
        if (!launched) {
            const QString message = error ? QString::fromUtf8(error->message) : QString();
            if (error)
                g_error_free(error);
            throw UIDriverError(QStringLiteral("打不开「") + wanted + QStringLiteral("」：") + message);
        }
        // The new application is the one that comes to the front.
        const auto deadline = QDateTime::currentMSecsSinceEpoch() + 8000;
        while (QDateTime::currentMSecsSinceEpoch() < deadline) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            if (const auto front = frontmostApp(); front && front->pid != QCoreApplication::applicationPid()) {
                found = *front;
                break;
            }
        }
        if (!found)
            throw UIDriverError(QStringLiteral("「") + wanted + QStringLiteral("」没有打开窗口"));
        found->name = entry->name;
        co_return *found;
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
    if (!d->display)
        return std::nullopt;
    const auto window = d->activeWindow();
    if (!window)
        return std::nullopt;
    const auto pid = d->windowPid(*window);
    if (!pid)
        return std::nullopt;
    const QString name = d->windowClass(*window);
    return CUApp{*pid, name.isEmpty() ? QStringLiteral("?") : name, std::nullopt, {}, true};
}

bool AXDriver::systemDialogVisible(qint64 pid)
{
    if (!d->display)
        return false;
    // Password prompts of polkit agents, the keyring and pinentry.
    static const QStringList agents{"polkit-gnome-authentication-agent-1", "Polkit-gnome-authentication-agent-1",
                                    "Gcr-prompter", "gcr-prompter", "Pinentry", "pinentry", "Polkit-kde-authentication-agent-1",
                                    "org.kde.polkit-kde-authentication-agent-1", "Lxpolkit", "Mate-polkit"};
    for (Window window : d->windowList("_NET_CLIENT_LIST")) {
        if (d->windowPid(window) == pid || !d->viewable(window))
            continue;
        const QString cls = d->windowClass(window);
        for (const QString &agent : agents)
            if (cls.compare(agent, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QCoro::Task<bool> AXDriver::press(QList<int> path)
{
    AtspiAccessible *accessible = d->handles.value(path);
    if (!accessible)
        co_return false;
    if (AtspiAction *action = atspi_accessible_get_action_iface(accessible)) {
        const gint count = atspi_action_get_n_actions(action, nullptr);
        // Toolkits differ in case: GTK says "click", Qt "Press".
        for (const char *wanted : {"click", "press", "activate"})
            for (gint i = 0; i < count; ++i) {
                gchar *name = atspi_action_get_action_name(action, i, nullptr);
                const bool match = name && qstricmp(name, wanted) == 0;
                g_free(name);
                if (match && atspi_action_do_action(action, i, nullptr)) {
                    g_object_unref(action);
                    co_return true;
                }
            }
        g_object_unref(action);
    }
    // A click at the centre only when that point shows this very element.
    const auto frame = d->extents(accessible);
    if (!frame || frame->width() <= 0 || !d->xtest)
        co_return false;
    const QPoint centre = frame->center().toPoint();
    AtspiAccessible *there = d->accessibleAt(centre);
    const bool same = there == accessible;
    if (there)
        g_object_unref(there);
    if (!same)
        co_return false;
    d->fakeClick(centre);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return true;
}

QCoro::Task<bool> AXDriver::click(QPointF point)
{
    if (!d->xtest)
        co_return false;
    d->fakeClick(point.toPoint());
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return true;
}

QCoro::Task<bool> AXDriver::type(QList<int> path, QString text, bool replace)
{
    AtspiAccessible *accessible = d->handles.value(path);
    if (!accessible || roleOf(accessible) == ATSPI_ROLE_PASSWORD_TEXT)
        co_return false;
    g_object_ref(accessible);
    const qint64 pid = atspi_accessible_get_process_id(accessible, nullptr);
    auto finish = [accessible](bool result) {
        g_object_unref(accessible);
        return result;
    };
    // Keys go only to the target's active window and to the element holding the focus.
    const auto front = frontmostApp();
    if (!front || front->pid != pid)
        co_return finish(false);
    if (AtspiComponent *component = atspi_accessible_get_component_iface(accessible)) {
        atspi_component_grab_focus(component, nullptr);
        g_object_unref(component);
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    if (!hasState(accessible, ATSPI_STATE_FOCUSED))
        co_return finish(false);

    if (!d->inWebArea(path)) {
        if (AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(accessible)) {
            gboolean done = false;
            if (replace) {
                done = atspi_editable_text_set_text_contents(editable, text.toUtf8().constData(), nullptr);
            } else if (AtspiText *plain = atspi_accessible_get_text_iface(accessible)) {
                const gint caret = atspi_text_get_caret_offset(plain, nullptr);
                const QByteArray utf8 = text.toUtf8();
                done = atspi_editable_text_insert_text(editable, caret, utf8.constData(), utf8.size(), nullptr);
                g_object_unref(plain);
            }
            g_object_unref(editable);
            if (done) {
                const auto value = d->textValue(accessible, roleOf(accessible));
                const QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
                if (value && value->contains(pieces.isEmpty() ? text : pieces.last()))
                    co_return finish(true);
            }
        }
    }
    if (!d->input || !d->input->isAvailable())
        co_return finish(false);
    if (replace) {
        d->input->sendKeyChord(QStringLiteral("ctrl+a"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    }
    // The focus may have moved while waiting.
    if (!hasState(accessible, ATSPI_STATE_FOCUSED))
        co_return finish(false);
    d->input->typeText(text);
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    const auto value = d->textValue(accessible, roleOf(accessible));
    if (!value)
        co_return finish(true);
    const QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
    co_return finish(value->contains(pieces.isEmpty() ? text : pieces.last()));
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
