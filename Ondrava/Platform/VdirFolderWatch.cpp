/*
 * Keeps a stamped list of matching files and reports how it differs from the previous call.
 * Watcher signals do no work themselves: they note paths in two sets, and update() later empties
 * those sets and looks at just the folders and files named there. When the root is new or not
 * being watched, it compares the whole tree instead. One mutex guards the lists and sets; update()
 * holds it throughout, so the private scan helpers rely on it being held and must not lock it
 * again.
 */
#include "VdirFolderWatch.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// Expects clean paths with "/" as separator: "/cal/home/a.ics" gives "/cal/home".
QString parentOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/'));
}

} // namespace

VdirFolderWatch::VdirFolderWatch(QString pattern, bool recursive, int maxFiles)
    : m_pattern(std::move(pattern))
    , m_recursive(recursive)
    , m_maxFiles(maxFiles)
    , m_watcher(std::make_unique<QFileSystemWatcher>())
{
    // These handlers run in the thread the watcher lives in, which need not be the one calling
    // update(), so they take the mutex.
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(), [this](const QString &path) {
        QMutexLocker lock(&m_mutex);
        m_dirtyFolders.insert(path);
    });
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(), [this](const QString &path) {
        QMutexLocker lock(&m_mutex);
        m_dirtyFiles.insert(path);
    });
}

VdirFolderWatch::~VdirFolderWatch()
{
    // The watcher's signals must not reach a half-destroyed object.
    QObject::disconnect(m_watcher.get(), nullptr, m_watcher.get(), nullptr);
}

void VdirFolderWatch::touch(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Cleaned so that it equals the key used in the file list: "/cal//a.ics" becomes "/cal/a.ics".
    m_dirtyFiles.insert(QDir::cleanPath(path));
}

// Takes the later of the content and metadata times. A file renamed into place with an old
// modification time still gets a new stamp through its metadata time.
static std::pair<qint64, qint64> stampOf(const QFileInfo &info)
{
    return {info.size(), std::max(info.lastModified().toMSecsSinceEpoch(), info.metadataChangeTime().toMSecsSinceEpoch())};
}

VdirFolderWatch::Changes VdirFolderWatch::update(const QString &rootIn)
{
    const QString root = rootIn.isEmpty() ? QString() : QDir::cleanPath(rootIn);
    QMutexLocker lock(&m_mutex);
    Changes changes;
    // With the old stamps gone, the scan below reports every file it finds under the new root as
    // changed.
    if (root != m_root) {
        m_root = root;
        changes.reset = true;
        m_files.clear();
        m_folders.clear();
        m_rootWatched = false;
    }
    // Also the path for a root that does not exist yet: each call compares everything until the
    // root can be watched. The noted paths are dropped because the full scan has covered them.
    if (!m_rootWatched) {
        rescanAll(changes);
        m_dirtyFolders.clear();
        m_dirtyFiles.clear();
        return changes;
    }
    // Taken and emptied in one go under the lock; a signal that comes later is kept for the next
    // call.
    const QSet<QString> folders = std::exchange(m_dirtyFolders, {});
    const QSet<QString> files = std::exchange(m_dirtyFiles, {});
    for (const QString &dir : folders) {
        // The folder may have been dropped since its signal came in.
        if (!m_folders.contains(dir))
            continue;
        const QFileInfo info(dir);
        // When the root is gone, the rescan finds nothing, reports the known files as removed and
        // leaves the root unwatched, so later calls keep looking for it.
        if (dir == m_root && !(info.isDir() && info.isReadable())) {
            rescanAll(changes);
            return changes;
        }
        if (info.isDir() && info.isReadable() && !info.isSymLink())
            scanFolder(dir, changes);
        else
            dropBelow(dir, changes);
    }
    // Files come after folders, so a path may have been reported already. The contains test below
    // prevents a second entry, and a file the folder scan removed is no longer known here.
    for (const QString &path : files) {
        const QFileInfo info(path);
        const auto known = m_files.find(path);
        if (info.isFile() && !info.isSymLink() && info.isReadable()) {
            if (known == m_files.end()) {
                // A file written here before its folder's signal arrived.
                if (!m_folders.contains(parentOf(path)) || !QDir::match(m_pattern, info.fileName())
                    || int(m_files.size()) >= m_maxFiles)
                    continue;
            }
            rewatch(path);
            const auto [size, modified] = stampOf(info);
            // A noted file is reported even if its stamp is the same, since two quick writes can
            // leave equal size and time.
            m_files[path] = {size, modified};
            if (!changes.changed.contains(path))
                changes.changed << path;
        } else if (known != m_files.end()) {
            m_files.erase(known);
            m_watcher->removePath(path);
            changes.removed << path;
        }
    }
    return changes;
}

void VdirFolderWatch::rescanAll(Changes &changes)
{
    // Watches go first because the lists are rebuilt from nothing. The emptiness tests are there
    // because removePaths warns about an empty list.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    std::map<QString, Stamp> old = std::exchange(m_files, {});
    m_folders.clear();
    const QFileInfo rootInfo(m_root);
    if (!m_root.isEmpty() && rootInfo.isDir() && rootInfo.isReadable()) {
        // Thrown away: measured against an empty list every file looks new. The real differences
        // come from comparing with the old stamps below.
        Changes discovered;
        scanFolder(m_root, discovered);
    }
    for (const auto &[path, stamp] : m_files) {
        const auto before = old.find(path);
        if (before == old.end() || !(before->second == stamp))
            changes.changed << path;
        // Matched entries leave the old list, so what remains after the loop is what has
        // disappeared.
        if (before != old.end())
            old.erase(before);
    }
    for (const auto &[path, stamp] : old)
        changes.removed << path;
    // Asks the watcher itself, since adding a path can fail; update() then goes on with full
    // scans.
    m_rootWatched = m_watcher->directories().contains(m_root);
}

void VdirFolderWatch::scanFolder(const QString &dir, Changes &changes)
{
    const QDir folder(dir);
    if (!m_folders.contains(dir)) {
        m_folders.insert(dir);
        m_watcher->addPath(dir);
    }
    QSet<QString> present;
    // Sorted by name, so when the limit cuts a folder short, the names that come first are kept.
    for (const QFileInfo &info : folder.entryInfoList({m_pattern}, QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name)) {
        const QString path = info.filePath();
        present.insert(path);
        const auto [size, modified] = stampOf(info);
        const Stamp stamp{size, modified};
        const auto known = m_files.find(path);
        if (known == m_files.end()) {
            // Goes on instead of stopping: files already known further down still have to be
            // marked present and have their stamps compared.
            if (int(m_files.size()) >= m_maxFiles)
                continue;
            m_files.emplace(path, stamp);
            watchFile(path);
            changes.changed << path;
        } else if (!(known->second == stamp)) {
            known->second = stamp;
            rewatch(path);
            changes.changed << path;
        }
    }
    // The slash keeps "/cal/b" from matching "/cal/bc/x.ics". The map is sorted, so the paths
    // below the folder lie side by side.
    const QString prefix = dir + u'/';
    for (auto it = m_files.lower_bound(prefix); it != m_files.end() && it->first.startsWith(prefix);) {
        // Files in deeper folders share the prefix but are not in this listing; without the parent
        // test they would all be taken for removed.
        if (parentOf(it->first) == dir && !present.contains(it->first)) {
            m_watcher->removePath(it->first);
            changes.removed << it->first;
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_recursive)
        return;
    QSet<QString> subfolders;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Readable, QDir::Name)) {
        subfolders.insert(info.filePath());
        // A known subfolder is not entered again, as its own signal brings it here. The file limit
        // bounds the number of folders too.
        if (!m_folders.contains(info.filePath()) && m_folders.size() < m_maxFiles)
            scanFolder(info.filePath(), changes);
    }
    // A copy, because dropBelow() removes entries from the set during the loop.
    const QStringList known(m_folders.begin(), m_folders.end());
    for (const QString &sub : known)
        if (sub != dir && parentOf(sub) == dir && !subfolders.contains(sub))
            dropBelow(sub, changes);
}

// Forgets a folder with everything under it and reports its files as removed. Paths are gathered
// first and taken out of the set afterwards, so the set does not change while it is being walked.
void VdirFolderWatch::dropBelow(const QString &dir, Changes &changes)
{
    const QString prefix = dir + u'/';
    QStringList gone;
    for (auto it = m_files.lower_bound(prefix); it != m_files.end() && it->first.startsWith(prefix);) {
        changes.removed << it->first;
        gone << it->first;
        it = m_files.erase(it);
    }
    for (const QString &folder : std::as_const(m_folders))
        if (folder == dir || folder.startsWith(prefix))
            gone << folder;
    for (const QString &folder : gone)
        m_folders.remove(folder);
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
}

void VdirFolderWatch::watchFile(const QString &path)
{
    // Past the bound the file stays listed but has no watch of its own, and changes to it are
    // found by scanning its folder.
    if (m_watcher->files().size() < maxWatchedFiles)
        m_watcher->addPath(path);
}

void VdirFolderWatch::rewatch(const QString &path)
{
    // The watcher forgets a file that was replaced or removed.
    if (!m_watcher->files().contains(path))
        watchFile(path);
}
