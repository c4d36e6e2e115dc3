#pragma once

// The POSIX advisory locks a process holds on some files: what SQLite holds on a store it has
// open.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

// Read from the process's own descriptors, each of which lists the locks taken through it:
// /proc/locks lists every process's locks, and a listing read while other processes take and
// drop theirs skips or repeats lines.
inline int heldLocks(qint64 pid, const QStringList &files)
{
    QSet<QString> inodes;
    for (const QString &file : files) {
        struct stat info {};
        if (::stat(QFile::encodeName(file).constData(), &info) == 0)
            inodes.insert(QString::number(qulonglong(info.st_ino)));
    }
    const QString folder = QStringLiteral("/proc/%1/fdinfo").arg(pid);
    const QStringList descriptors = QDir(folder).entryList(QDir::Files | QDir::System);
    if (descriptors.isEmpty())
        return -1;
    int held = 0;
    for (const QString &descriptor : descriptors) {
        QFile info(folder + QLatin1Char('/') + descriptor);
        // Closed since the listing: it holds nothing any more.
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n')) {
            // "lock:\t1: POSIX  ADVISORY  READ 1234 fe:00:10952770 128 128"
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 7 || fields.at(0) != "lock:" || fields.at(2) != "POSIX"
                || fields.at(5).toLongLong() != pid)
                continue;
            if (inodes.contains(QString::fromLatin1(fields.at(6).split(':').value(2))))
                ++held;
        }
    }
    return held;
}

// The files of a SQLite store in write-ahead mode.
inline QStringList storeFiles(const QString &store)
{
    return {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm")};
}
