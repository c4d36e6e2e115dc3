#pragma once

#include "ThreadCpuTimer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// Runs `work` while a 1 ms timer ticks on the GUI thread; the longest gap between two ticks,
// in milliseconds, is the worst frame the interface could have had meanwhile.
inline double worstGapMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, now - last);
        last = now;
    });
    tick.start();
    work();
    tick.stop();
    return double(gap) / 1e6;
}

struct GuiGaps
{
    double wallMs = 0; // the longest gap between two ticks
    double busyMs = 0; // the most CPU time the GUI thread spent between two ticks
};

// Like worstGapMs, and also the GUI thread's own CPU time between ticks: on a loaded machine
// the wall gap grows with every other process, while the busy time is the work that really
// held the thread.
inline GuiGaps worstGuiGaps(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, gap = 0;
    qint64 lastCpu = ThreadCpuTimer::nowNs(), busy = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuTimer::nowNs();
        gap = std::max(gap, now - last);
        busy = std::max(busy, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    tick.start();
    work();
    tick.stop();
    return {double(gap) / 1e6, double(busy) / 1e6};
}

// The worse of two measurements, each figure on its own: the worst over a benchmark's runs.
inline GuiGaps worse(GuiGaps a, GuiGaps b)
{
    return {std::max(a.wallMs, b.wallMs), std::max(a.busyMs, b.busyMs)};
}
