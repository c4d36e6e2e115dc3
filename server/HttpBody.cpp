/*
 * Keeps a large request body in an unlinked temporary file and hands back any body, spooled or in
 * memory, as one byte array. Appends and reads are placed by the count of bytes written so far,
 * not by the descriptor's own position, so reading never disturbs a later append.
 */
#include "HttpBody.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<SpoolFile> SpoolFile::create(const QString &folder, QString *error, bool *full)
{
    *full = false;
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QDir::tempPath() : folder);
    // Nameless from the start where the file system allows it, so a crash leaves nothing behind.
    int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A full disk or quota skips the named-file fallback, and errno still holds that cause for the
    // failure branch below.
    if (fd < 0 && errno != ENOSPC && errno != EDQUOT) {
        QByteArray pattern = path + "/ondrava-body-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(pattern.constData());
    }
    if (fd < 0) {
        *full = errno == ENOSPC || errno == EDQUOT;
        *error = QStringLiteral("cannot spool a body in %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    return std::unique_ptr<SpoolFile>(new SpoolFile(fd));
}

SpoolFile::~SpoolFile()
{
    ::close(m_fd);
}

bool SpoolFile::append(const char *data, qint64 size, bool *full)
{
    *full = false;
    while (size > 0) {
        // A write may be short: at m_size 100 with 10 bytes left, 6 written leave 4 for offset
        // 106. Bytes written before a failure stay counted.
        const ssize_t written = ::pwrite(m_fd, data, std::size_t(size), m_size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *full = written < 0 && (errno == ENOSPC || errno == EDQUOT);
            return false;
        }
        data += written;
        size -= written;
        m_size += written;
    }
    return true;
}

bool SpoolFile::readAll(QByteArray *out) const
{
    out->resize(qsizetype(m_size));
    qint64 at = 0;
    while (at < m_size) {
        const ssize_t got = ::pread(m_fd, out->data() + at, std::size_t(m_size - at), at);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ends before m_size, so the partial result is cleared.
        if (got <= 0) {
            out->clear();
            return false;
        }
        at += got;
    }
    return true;
}

bool HttpBody::read(QByteArray *out) const
{
    if (!m_file) {
        *out = m_bytes;
        return true;
    }
    return m_file->readAll(out);
}
