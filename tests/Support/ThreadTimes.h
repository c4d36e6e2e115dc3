#pragma once

#include <QFile>
#include <QList>

// The calling thread's time on a CPU and its time waiting for one (ready to run, but the
// machine busy), in nanoseconds, as the kernel counts them. Their sum against the wall time
// tells a loaded machine from a wait on a lock, a worker or the disk.
struct ThreadTimes
{
    qint64 runningNs = 0;
    qint64 waitingNs = 0;

    static ThreadTimes now()
    {
        QFile file(QStringLiteral("/proc/thread-self/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        if (fields.size() < 2)
            return {};
        return {fields.at(0).toLongLong(), fields.at(1).toLongLong()};
    }
    ThreadTimes operator-(const ThreadTimes &o) const { return {runningNs - o.runningNs, waitingNs - o.waitingNs}; }
};
