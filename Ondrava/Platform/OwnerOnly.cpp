#include "OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only ever takes rights away: a mode the owner narrowed further stays.
bool restrict(const QByteArray &path, mode_t allowed)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT;
    // A link is left alone: chmod would change whatever it points to.
    if (S_ISLNK(info.st_mode))
        return false;
    const mode_t wanted = info.st_mode & allowed & 07777;
    if ((info.st_mode & 07777) == wanted)
        return true;
    return ::chmod(path.constData(), wanted) == 0;
}

// Only a file that is not there yet is opened here: closing a descriptor of a database this
// process already has open would drop that connection's locks.
bool createMissing(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 || errno != ENOENT)
        return true;
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 || errno == EEXIST;
}

} // namespace

namespace OwnerOnly {

bool folder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        // Parents first, then this folder with its own mode.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return restrict(native, 0700);
}

bool file(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    return createMissing(native) && restrict(native, 0600);
}

bool database(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    bool ok = createMissing(native);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ok = restrict(native + suffix, 0600) && ok;
    return ok;
}

} // namespace OwnerOnly
