#pragma once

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
