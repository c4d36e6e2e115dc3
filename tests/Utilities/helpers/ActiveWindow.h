#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRasterWindow>

// Shows a small window of the helper's own and waits, up to ten seconds, until the desktop has
// made it the active one: the helper then stands in front, as a program the user works in.
inline void showActive(QRasterWindow &window)
{
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    QElapsedTimer waited;
    waited.start();
    while (!window.isActive() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
