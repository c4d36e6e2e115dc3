#pragma once

#include <QFile>

// Bytes this process has read through system calls so far (files, SQLite's pages among them);
// -1 where the kernel does not tell.
inline qint64 fileBytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
