#pragma once

#include <QFile>

// Bytes read through system calls so far (files, SQLite's pages among them), as counted in
// that /proc file; -1 where the kernel does not tell.
inline qint64 bytesReadSoFar(const QString &ioFile)
{
    QFile io(ioFile);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// By this process.
inline qint64 fileBytesReadSoFar()
{
    return bytesReadSoFar(QStringLiteral("/proc/self/io"));
}

// By the calling thread alone: the store's checkpoints read the log on a worker of their own.
inline qint64 threadBytesReadSoFar()
{
    return bytesReadSoFar(QStringLiteral("/proc/thread-self/io"));
}
