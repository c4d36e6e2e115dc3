#include "DesktopApplications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

namespace {

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

template <typename T> struct GObjectDeleter
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct KeyFileDeleter
{
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};

class GioApplicationLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> launch(const QString &desktopFile) override
    {
        GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(QFile::encodeName(desktopFile).constData()));
        if (!info)
            return QCoreApplication::translate("DesktopApplications", "这个应用的启动项无法使用");
        GError *error = nullptr;
        GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
        const gboolean started = g_app_info_launch(G_APP_INFO(info.get()), nullptr, context.get(), &error);
        if (started)
            return std::nullopt;
        const QString reason = error ? fromUtf8(error->message) : QString();
        g_clear_error(&error);
        return reason.isEmpty() ? QCoreApplication::translate("DesktopApplications", "应用没有启动") : reason;
    }

    bool reveal(const QString &path) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call.setArguments({QStringList{QUrl::fromLocalFile(path).toString()}, QString()});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
};

} // namespace

namespace DesktopApplications {

std::optional<DesktopApplicationEntry> read(const QString &path, const QString &id)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() > MaxEntryBytes)
        return std::nullopt;
    std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    // GLib checks Type, TryExec and the Exec program while it builds the entry.
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_keyfile(keys.get()));
    if (!info)
        return std::nullopt;
    if (g_desktop_app_info_get_nodisplay(info.get()) || g_desktop_app_info_get_is_hidden(info.get())
        || !g_desktop_app_info_get_show_in(info.get(), nullptr))
        return std::nullopt;

    DesktopApplicationEntry entry;
    entry.id = id;
    entry.path = file.absoluteFilePath();
    entry.name = fromUtf8(g_app_info_get_name(G_APP_INFO(info.get()))).trimmed();
    char *plain = g_key_file_get_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr);
    entry.plainName = fromUtf8(plain).trimmed();
    g_free(plain);
    entry.genericName = fromUtf8(g_desktop_app_info_get_generic_name(info.get())).trimmed();
    if (const char *const *words = g_desktop_app_info_get_keywords(info.get())) {
        for (; *words; ++words) {
            const QString word = fromUtf8(*words).trimmed();
            if (!word.isEmpty())
                entry.keywords << word;
        }
    }
    entry.program = QFileInfo(fromUtf8(g_app_info_get_executable(G_APP_INFO(info.get())))).fileName();
    entry.categories = fromUtf8(g_desktop_app_info_get_categories(info.get())).split(u';', Qt::SkipEmptyParts);
    char *icon = g_key_file_get_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr);
    entry.icon = fromUtf8(icon).trimmed();
    g_free(icon);
    if (entry.name.isEmpty())
        entry.name = entry.plainName.isEmpty() ? QFileInfo(id).completeBaseName() : entry.plainName;
    return entry;
}

QStringList applicationFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts))
        folders << QDir::cleanPath(dir) + QStringLiteral("/applications");
    folders.removeDuplicates();
    return folders;
}

} // namespace DesktopApplications

std::unique_ptr<ApplicationLauncher> createApplicationLauncher()
{
    return std::make_unique<GioApplicationLauncher>();
}
