/*
 * Finds .desktop entries on a worker thread and publishes them on the catalog's own thread.
 * rescan() runs scan() through QtConcurrent, the future watcher's finished signal hands the result
 * to apply(), and apply() swaps the lists in and emits the signals. One scan runs at a time:
 * m_scanning marks it, and m_rescanRequested remembers a request made meanwhile. Folder changes
 * come in through the m_settle timer. The icon table has a mutex because other threads may read
 * it; the other members have none and belong to the catalog's thread.
 */
#include "AppCatalog.h"

#include "DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <dirent.h>

namespace {

// The top folder counts as 1, so files are found up to two subfolders down. The limit also ends a
// walk through links that lead back to a parent folder. A deeper folder is skipped without making
// the scan incomplete.
constexpr int MaxDepth = 3;

// Lists one folder's entries by name; false when it exists but cannot be listed.
bool listFolder(const QString &folder, QStringList *names)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Leaves out "." and ".." as well as hidden names; with them walk() would enter the same
        // folder again.
        if (!name.startsWith(u'.'))
            names->append(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order. Sorted names let two scans of unchanged folders give equal
    // lists, which the comparison in rescan() relies on.
    names->sort();
    return true;
}

// Entries of the folder and its subfolders, each with its desktop-file id ("sub-name.desktop").
bool walk(const QString &folder, const QString &prefix, int depth, QList<QPair<QString, QString>> *entries)
{
    QStringList names;
    if (!listFolder(folder, &names))
        return false;
    bool complete = true;
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        if (info.isDir()) {
            // A subfolder that cannot be listed marks the whole walk incomplete, but its siblings
            // are still read. Each level adds its name to the prefix: kde/tools/edit.desktop gets
            // the id "kde-tools-edit.desktop".
            if (depth < MaxDepth && !walk(path, prefix + name + u'-', depth + 1, entries))
                complete = false;
        } else if (name.endsWith(QLatin1String(".desktop"))) {
            entries->append({path, prefix + name});
        }
    }
    return complete;
}

} // namespace

AppCatalog::AppCatalog(QStringList folders, QObject *parent)
    : QObject(parent), m_folders(folders.isEmpty() ? DesktopApplications::applicationFolders() : std::move(folders))
{
    connect(&m_watcher, &QFutureWatcher<Scan>::finished, this, [this] { apply(m_watcher.result()); });
    // Installers write several files in a row: one scan after they settle.
    m_settle.setSingleShot(true);
    // Every change starts the timer again, so the scan comes 500 ms after the last one.
    m_settle.setInterval(500);
    connect(&m_settle, &QTimer::timeout, this, &AppCatalog::rescan);
}

AppCatalog::~AppCatalog()
{
    // Blocks until a running scan has ended, so that none outlives the catalog.
    m_watcher.waitForFinished();
}

std::optional<InstalledApp> AppCatalog::app(const QString &id) const
{
    const auto row = m_rows.constFind(id);
    if (row == m_rows.constEnd())
        return std::nullopt;
    // The row is valid because apply() replaces m_rows and m_apps together.
    return m_apps.at(*row);
}

QString AppCatalog::iconName(const QString &id) const
{
    QMutexLocker lock(&m_iconLock);
    return m_icons.value(id);
}

void AppCatalog::startQuery()
{
    if (std::exchange(m_started, true))
        return;
    // Watching starts before the scan, so a change made while the first scan runs leads to another
    // scan.
    watchFolders();
    rescan();
}

void AppCatalog::refresh(double maxAgeSeconds)
{
    // The test of m_lastScan must come first, as the age check dereferences it. With a maximum age
    // of 60, a scan 60000 ms old is repeated.
    if (!m_lastScan || m_apps.isEmpty() || m_lastScan->msecsTo(QDateTime::currentDateTimeUtc()) >= maxAgeSeconds * 1000)
        rescan();
}

void AppCatalog::rescan()
{
    if (m_scanning) {
        // However many requests come during a scan, one more scan follows it.
        m_rescanRequested = true;
        return;
    }
    // Set before the signal, so a slot that calls rescan() leaves a request instead of starting a
    // second scan.
    m_scanning = true;
    emit scanningChanged();
    // Comparing with the list shown, indexing and sorting the new one are done on the worker
    // too: on the GUI thread they held the launcher for milliseconds per thousand entries.
    m_watcher.setFuture(QtConcurrent::run([folders = m_folders, shown = m_apps] {
        Scan result = scan(folders);
        // When the lists are equal, rows and byName stay empty, and apply() must not take them.
        result.changed = result.apps != shown;
        if (result.changed) {
            result.rows.reserve(result.apps.size());
            for (qsizetype row = 0; row < result.apps.size(); ++row)
                result.rows.insert(result.apps.at(row).id, row);
            // A separate copy is sorted because the rows index the list in scan order.
            result.byName = result.apps;
            InstalledApp::sortAlphabetically(result.byName);
        }
        return result;
    }));
}

void AppCatalog::apply(const Scan &result)
{
    // Freeing the replaced lists' thousands of texts held the GUI thread for milliseconds: the
    // last references to them are dropped on a worker.
    struct Replaced
    {
        QList<InstalledApp> apps;
        QList<InstalledApp> byName;
        QHash<QString, qsizetype> rows;
        QHash<QString, QString> icons;
    };
    auto replaced = std::make_shared<Replaced>();
    if (result.changed) {
        replaced->apps = std::exchange(m_apps, result.apps);
        replaced->rows = std::exchange(m_rows, result.rows);
        replaced->byName = std::exchange(m_byName, result.byName);
    }
    {
        QMutexLocker lock(&m_iconLock);
        // Swapped even when the lists are equal: appFrom() puts no icon into an app, so a new Icon
        // value alone does not show in the comparison.
        replaced->icons = std::exchange(m_icons, result.icons);
    }
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)]() mutable {
        replaced.reset();
    });
    if (result.changed)
        emit appsChanged();
    m_lastComplete = result.complete;
    m_lastScan = QDateTime::currentDateTimeUtc();
    // Cleared before the signals below, so a slot that calls rescan() from them starts a scan at
    // once.
    m_scanning = false;
    emit scanningChanged();
    emit scanApplied(result.complete);
    // A folder made since (a first user install) is watched from now on.
    if (m_started)
        watchFolders();
    // Must come after m_scanning is cleared, or rescan() would only set the request again and
    // nothing would run.
    if (std::exchange(m_rescanRequested, false))
        rescan();
}

void AppCatalog::watchFolders()
{
    if (!m_fileWatcher) {
        m_fileWatcher = new QFileSystemWatcher(this);
        connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    }
    for (const QString &folder : m_folders) {
        // A folder that does not exist yet is passed over here and tried again after each applied
        // scan.
        if (QFileInfo(folder).isDir() && !m_fileWatcher->directories().contains(folder))
            m_fileWatcher->addPath(folder);
    }
}

AppCatalog::Scan AppCatalog::scan(const QStringList &folders)
{
    Scan result;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        // A missing folder is normal and leaves the scan complete, unlike one that exists but
        // cannot be listed.
        if (!QFileInfo::exists(folder))
            continue;
        QList<QPair<QString, QString>> entries;
        if (!walk(folder, QString(), 1, &entries))
            result.complete = false;
        for (const auto &[path, id] : entries) {
            // The first folder's entry of an id wins, even when it hides the application.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (const auto entry = DesktopApplications::read(path, id)) {
                result.apps.append(appFrom(*entry));
                if (!entry->icon.isEmpty())
                    result.icons.insert(id, entry->icon);
            }
        }
    }
    return result;
}

InstalledApp AppCatalog::appFrom(const DesktopApplicationEntry &entry)
{
    InstalledApp app;
    app.id = entry.id;
    app.url = QUrl::fromLocalFile(entry.path);
    app.name = entry.name;
    QStringList aliases;
    // Starts with the name itself, so no alias repeats it in any letter case. For the name
    // "Files", the candidates "files", "File Manager", "Folder", "folder" give the aliases "File
    // Manager", "Folder".
    QSet<QString> taken{entry.name.toLower()};
    for (const QString &alias : QStringList{entry.plainName, entry.genericName} + entry.keywords + QStringList{entry.program}) {
        const QString lower = alias.toLower();
        if (alias.isEmpty() || taken.contains(lower))
            continue;
        taken.insert(lower);
        aliases << alias;
    }
    app.aliases = aliases;
    app.keys = SearchKeys(app.name, aliases);
    app.category = categoryKey(entry.categories);
    return app;
}

std::optional<QString> AppCatalog::categoryKey(const QStringList &categories)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("Development"), QStringLiteral("developer-tools")},
        {QStringLiteral("Office"), QStringLiteral("productivity")},
        {QStringLiteral("Utility"), QStringLiteral("utilities")},
        {QStringLiteral("System"), QStringLiteral("utilities")},
        {QStringLiteral("Settings"), QStringLiteral("utilities")},
        {QStringLiteral("Network"), QStringLiteral("social-networking")},
        {QStringLiteral("Chat"), QStringLiteral("social-networking")},
        {QStringLiteral("Audio"), QStringLiteral("music")},
        {QStringLiteral("Video"), QStringLiteral("video")},
        {QStringLiteral("AudioVideo"), QStringLiteral("video")},
        {QStringLiteral("Graphics"), QStringLiteral("graphics-design")},
        {QStringLiteral("Game"), QStringLiteral("games")},
        {QStringLiteral("Education"), QStringLiteral("education")},
        {QStringLiteral("Science"), QStringLiteral("education")},
        {QStringLiteral("Finance"), QStringLiteral("finance")},
    };
    // The entry's own order decides, not the table's: "Qt", "AudioVideo", "Audio" gives "video",
    // since "Qt" is not in the table and "AudioVideo" comes before "Audio".
    for (const QString &category : categories) {
        const auto it = keys.constFind(category);
        if (it != keys.constEnd())
            return *it;
    }
    return std::nullopt;
}
