/*
 * Lets a coroutine wait for a signal's listener: moveAway hands out a callback that finishes a
 * promise, and resumes once that callback has run.
 */
#include "ComputerUsePanelRequests.h"

#include <QFuture>
#include <QMetaMethod>
#include <QPromise>
#include <qcoro/qcorofuture.h>

QCoro::Task<void> ComputerUsePanelRequests::moveAway(QPointF point)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ComputerUsePanelRequests::moveAwayRequested)))
        co_return;
    auto moved = std::make_shared<QPromise<void>>();
    moved->start();
    QFuture<void> done = moved->future();
    emit moveAwayRequested(point, [moved] { moved->finish(); });
    co_await done;
}
