#pragma once

#include <ctime>

#include <QtGlobal>

// CPU time of the calling thread: unlike wall time it does not grow while the machine is busy
// with other work, so ratios between two runs of the same code stay meaningful under load.
class ThreadCpuTimer
{
public:
    ThreadCpuTimer() { m_start = nowNs(); }
    qint64 elapsedMicros() const { return (nowNs() - m_start) / 1000; }
    double elapsedMs() const { return double(nowNs() - m_start) / 1e6; }

    // The calling thread's CPU time so far, in nanoseconds.
    static qint64 nowNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }

private:
    qint64 m_start = 0;
};
