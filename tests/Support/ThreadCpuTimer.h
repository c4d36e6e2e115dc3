#pragma once

#include <ctime>

#include <QtGlobal>

// CPU time of the calling thread: unlike wall time it does not grow while the machine is busy
// with other work, so ratios between two runs of the same code stay meaningful under load.
class ThreadCpuTimer
{
public:
    ThreadCpuTimer() { m_start = now(); }
    qint64 elapsedMicros() const { return (now() - m_start) / 1000; }

private:
    static qint64 now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    qint64 m_start = 0;
};
