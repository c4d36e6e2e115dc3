#include "DesktopIconTheme.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cstdlib>

namespace {

// One size folder of a theme, with the places it exists under the search bases.
struct Folder
{
    enum Type { Fixed, Scalable, Threshold };
    Type type = Threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    QStringList paths;
};

struct Theme
{
    bool found = false;
    QStringList inherits;
    QList<Folder> folders;
};

const char *const Extensions[] = {".png", ".svg", ".xpm"};

bool matchesSize(const Folder &folder, int size, int scale)
{
    if (folder.scale != scale)
        return false;
    switch (folder.type) {
    case Folder::Fixed:
        return folder.size == size;
    case Folder::Scalable:
        return folder.minSize <= size && size <= folder.maxSize;
    case Folder::Threshold:
        return folder.size - folder.threshold <= size && size <= folder.size + folder.threshold;
    }
    return false;
}

int sizeDistance(const Folder &folder, int size, int scale)
{
    const int wanted = size * scale;
    switch (folder.type) {
    case Folder::Fixed:
        return std::abs(folder.size * folder.scale - wanted);
    case Folder::Scalable:
        if (wanted < folder.minSize * folder.scale)
            return folder.minSize * folder.scale - wanted;
        if (wanted > folder.maxSize * folder.scale)
            return wanted - folder.maxSize * folder.scale;
        return 0;
    case Folder::Threshold:
        // The rules measure from MinSize and MaxSize here too; a MinSize above the wanted size
        // or a MaxSize below it would give a negative distance, which no folder may beat.
        if (wanted < (folder.size - folder.threshold) * folder.scale)
            return std::abs(folder.minSize * folder.scale - wanted);
        if (wanted > (folder.size + folder.threshold) * folder.scale)
            return std::abs(wanted - folder.maxSize * folder.scale);
        return 0;
    }
    return 0;
}

Folder::Type typeOf(const QString &text)
{
    if (text.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
        return Folder::Fixed;
    if (text.compare(QLatin1String("Scalable"), Qt::CaseInsensitive) == 0)
        return Folder::Scalable;
    return Folder::Threshold;
}

QStringList listOf(const QVariant &value)
{
    QStringList out;
    for (const QString &item : value.toStringList()) {
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

// A theme's index is the first among the bases; its folders count under every base.
Theme readTheme(const QString &name, const QStringList &bases)
{
    Theme theme;
    QString index;
    for (const QString &base : bases) {
        const QString candidate = base + u'/' + name + QLatin1String("/index.theme");
        if (QFileInfo(candidate).isFile()) {
            index = candidate;
            break;
        }
    }
    if (index.isEmpty())
        return theme;
    theme.found = true;
    // Group names hold '/', which QSettings takes as its own separator: "16x16/apps/Size".
    QSettings ini(index, QSettings::IniFormat);
    theme.inherits = listOf(ini.value(QStringLiteral("Icon Theme/Inherits")));
    QStringList dirs = listOf(ini.value(QStringLiteral("Icon Theme/Directories")))
                       + listOf(ini.value(QStringLiteral("Icon Theme/ScaledDirectories")));
    dirs.removeDuplicates();
    for (const QString &dir : std::as_const(dirs)) {
        ini.beginGroup(dir);
        Folder folder;
        bool sized = false;
        folder.size = ini.value(QStringLiteral("Size")).toInt(&sized);
        folder.scale = std::max(1, ini.value(QStringLiteral("Scale"), 1).toInt());
        folder.type = typeOf(ini.value(QStringLiteral("Type")).toString());
        folder.minSize = ini.value(QStringLiteral("MinSize"), folder.size).toInt();
        folder.maxSize = ini.value(QStringLiteral("MaxSize"), folder.size).toInt();
        folder.threshold = ini.value(QStringLiteral("Threshold"), 2).toInt();
        ini.endGroup();
        // A folder without a size cannot be matched.
        if (!sized || folder.size <= 0)
            continue;
        // Only the places that exist are kept: most bases hold none of a theme's folders, and
        // every lookup would ask for each of them again.
        for (const QString &base : bases) {
            const QString path = base + u'/' + name + u'/' + dir;
            if (QFileInfo(path).isDir())
                folder.paths << path;
        }
        if (!folder.paths.isEmpty())
            theme.folders << folder;
    }
    return theme;
}

// Each theme is read once per process for a given list of bases.
Theme themeNamed(const QString &name, const QStringList &bases)
{
    static QMutex lock;
    static QHash<QString, Theme> themes;
    const QString key = name + u'\n' + bases.join(u'\n');
    QMutexLocker locker(&lock);
    auto it = themes.constFind(key);
    if (it == themes.constEnd())
        it = themes.insert(key, readTheme(name, bases));
    return *it;
}

// The platform's theme and all it inherits, depth first, each once (an index may name a theme
// that inherits it back), and hicolor last.
QList<Theme> themeChain(const QString &platformTheme, const QStringList &bases)
{
    QList<Theme> chain;
    QSet<QString> seen;
    const auto visit = [&](const auto &self, const QString &name) -> void {
        if (name.isEmpty() || seen.contains(name))
            return;
        seen.insert(name);
        const Theme theme = themeNamed(name, bases);
        if (!theme.found)
            return;
        chain << theme;
        for (const QString &parent : theme.inherits)
            self(self, parent);
    };
    visit(visit, platformTheme);
    visit(visit, QStringLiteral("hicolor"));
    return chain;
}

QString existing(const QString &stem)
{
    for (const char *extension : Extensions) {
        const QString path = stem + QLatin1String(extension);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// Folders that match the size first, then the nearest; among equals, the index's order.
QString lookup(const Theme &theme, const QString &name, int size, int scale)
{
    QList<std::pair<int, const Folder *>> order;
    order.reserve(theme.folders.size());
    for (const Folder &folder : theme.folders) {
        const int rank = matchesSize(folder, size, scale) ? -1 : sizeDistance(folder, size, scale);
        order.append({rank, &folder});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[rank, folder] : std::as_const(order)) {
        for (const QString &path : folder->paths) {
            if (QString file = existing(path + u'/' + name); !file.isEmpty())
                return file;
        }
    }
    return {};
}

} // namespace

namespace DesktopIconTheme {

Settings Settings::current()
{
    return {QIcon::themeName(), QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths()};
}

QString iconPath(const QString &name, int size, const Settings &settings, int scale)
{
    if (name.isEmpty())
        return {};
    const QList<Theme> chain = themeChain(settings.theme, settings.bases);
    const QStringList &fallbacks = settings.fallbacks;
    QString wanted = name;
    while (!wanted.isEmpty()) {
        for (const Theme &theme : chain) {
            if (QString file = lookup(theme, wanted, size, scale); !file.isEmpty())
                return file;
        }
        for (const QString &folder : fallbacks) {
            if (QString file = existing(folder + u'/' + wanted); !file.isEmpty())
                return file;
        }
        const qsizetype dash = wanted.lastIndexOf(u'-');
        if (dash <= 0)
            break;
        wanted.truncate(dash);
    }
    return {};
}

} // namespace DesktopIconTheme
