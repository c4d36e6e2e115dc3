#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointF>
#include <QWheelEvent>
#include <QWindow>

// One turn of a mouse wheel at `at` (scene coordinates), stamped with a time as a device stamps
// it: a list works out the wheel's speed from the times, and drops unstamped turns it cannot.
inline void sendWheel(QWindow *window, QPointF at, int angle)
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(ulong(1000 + clock.elapsed()));
    QCoreApplication::sendEvent(window, &wheel);
}
