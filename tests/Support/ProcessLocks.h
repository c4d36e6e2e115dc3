#pragma once

// The POSIX advisory locks a process holds on some files, as the kernel lists them in
// /proc/locks: what SQLite holds on a store it has open.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

inline int heldLocks(qint64 pid, const QStringList &files)
{
    QSet<QString> inodes;
    for (const QString &file : files) {
        struct stat info {};
        if (::stat(QFile::encodeName(file).constData(), &info) == 0)
            inodes.insert(QString::number(qulonglong(info.st_ino)));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    int held = 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 fe:00:10952770 128 128"; waiters carry a "->" after the number.
        const QList<QByteArray> fields = line.simplified().split(' ');
        const int at = fields.size() > 1 && fields.at(1) == "->" ? 2 : 1;
        if (fields.size() < at + 5 || fields.at(at) != "POSIX" || fields.at(at + 3).toLongLong() != pid)
            continue;
        if (inodes.contains(QString::fromLatin1(fields.at(at + 4).split(':').value(2))))
            ++held;
    }
    return held;
}

// The files of a SQLite store in write-ahead mode.
inline QStringList storeFiles(const QString &store)
{
    return {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm")};
}
