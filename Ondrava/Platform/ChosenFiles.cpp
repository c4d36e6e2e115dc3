#include "ChosenFiles.h"

#include "AppDataDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sys/stat.h>

namespace {

// The path with its links followed: an existing file's canonical path; for one that does not
// exist yet, its folder's canonical path and its name; for a link whose target is missing, that
// target's. Bounded like the system's own resolution.
QString linksFollowed(const QString &path, int depth = 0)
{
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(at);
        if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
            return canonical;
        if (!info.isSymLink())
            break;
        at = QDir::cleanPath(info.symLinkTarget());
    }
    const QFileInfo missing(at);
    const QString folder = missing.absolutePath();
    if (folder == at || depth > 256)
        return at;
    return QDir::cleanPath(linksFollowed(folder, depth + 1) + u'/' + missing.fileName());
}

struct ProtectedDatabases
{
    QMutex lock;
    QHash<QString, int> databases; // path → how many opens
};

ProtectedDatabases &protectedFiles()
{
    static ProtectedDatabases files;
    return files;
}

// Whether `path` (links followed) is a database an open store of this process uses, or its log,
// shared memory or journal: the same file, by device and inode, under any name.
bool isOpenStoreFile(const QString &path)
{
    struct stat chosen {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &chosen) != 0)
        return false;
    ProtectedDatabases &files = protectedFiles();
    const QMutexLocker locker(&files.lock);
    for (auto it = files.databases.cbegin(); it != files.databases.cend(); ++it) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            struct stat held {};
            if (::stat(QFile::encodeName(it.key() + QLatin1String(suffix)).constData(), &held) == 0
                && held.st_dev == chosen.st_dev && held.st_ino == chosen.st_ino)
                return true;
        }
    }
    return false;
}

QString refusalText(const char *source)
{
    return QCoreApplication::translate("ChosenFiles", source);
}

} // namespace

namespace ChosenFiles {

bool inDataFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString data = linksFollowed(appDataDirectory());
    const QString at = linksFollowed(path);
    return at == data || at.startsWith(data + u'/');
}

QString localPath(const QUrl &address)
{
    QString path;
    if (address.isLocalFile())
        path = address.toLocalFile();
    else if (address.scheme().isEmpty() && address.host().isEmpty() && !address.hasQuery() && !address.hasFragment())
        path = address.path(QUrl::FullyDecoded);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

QString readRefusal(const QString &path)
{
    if (inDataFolder(path))
        return refusalText("岚朵不会打开这个文件：它在岚朵自己的数据文件夹里，打开那里正在使用的记录库可能让记录丢失。请选择别处的文件。");
    if (isOpenStoreFile(path))
        return refusalText("岚朵不会打开这个文件：它是岚朵正在使用的记录库，打开它可能让记录丢失。请选择别的文件。");
    return {};
}

QString readRefusal(const QList<QUrl> &addresses)
{
    for (const QUrl &address : addresses)
        if (const QString refusal = readRefusal(localPath(address)); !refusal.isEmpty())
            return refusal;
    return {};
}

QString saveRefusal(const QString &path)
{
    if (inDataFolder(path))
        return refusalText("不能保存到岚朵自己的数据文件夹：那里是正在使用的记录库，写进去可能覆盖你的记录。请选择别的文件夹。");
    if (isOpenStoreFile(path))
        return refusalText("不能保存到这里：这个文件是岚朵正在使用的记录库，写进去会覆盖你的记录。请换一个文件名或文件夹。");
    return {};
}

QString folderRefusal(const QString &path)
{
    if (inDataFolder(path))
        return refusalText("不能使用这个文件夹：它是岚朵自己的数据文件夹（或在其中），那里存放正在使用的记录库。请选择别的文件夹。");
    return {};
}

void protect(const QString &databasePath)
{
    if (databasePath.isEmpty())
        return;
    ProtectedDatabases &files = protectedFiles();
    const QMutexLocker locker(&files.lock);
    ++files.databases[QFileInfo(databasePath).absoluteFilePath()];
}

void release(const QString &databasePath)
{
    if (databasePath.isEmpty())
        return;
    ProtectedDatabases &files = protectedFiles();
    const QMutexLocker locker(&files.lock);
    const auto it = files.databases.find(QFileInfo(databasePath).absoluteFilePath());
    if (it != files.databases.end() && --it.value() <= 0)
        files.databases.erase(it);
}

} // namespace ChosenFiles
