#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMultiHash>
#include <QSet>

// X11 (in the shared header) defines names that clash with Qt's: it comes after every Qt header.
#include "AXDriverPrivate.h"

// GLib defines names that Qt's keywords turn into macros: it comes after Qt here.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// Finding, launching and bringing forward applications, and opening addresses.

using namespace AXDriverDetail;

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
