/*
 * Checks a worker thread that takes callables and coroutines and answers through a QFuture. The
 * tests hold on to those futures, let the worker fall behind on purpose with short sleeps, and
 * then compare thread, order and outcome. Leaving the scope of the worker ends its thread, so the
 * inner blocks mark the moment of stopping and the checks after them look at what became of the
 * remaining work.
 */
#include "QmlTestHelpers.h"
#include "WorkerThread.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QPromise>
#include <QStringList>

#include <atomic>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

TEST(WorkerThreadTest, RunsWorkInOrderOnItsOwnThread)
{
    WorkerThread worker(QStringLiteral("test-worker"));
    QList<int> order; // touched on the worker only until its futures finish
    QFuture<QThread *> first = worker.run([&order] {
        // Holds the worker up while the other two calls are queued, so running them side by side
        // would put 2 or 3 ahead of 1.
        QThread::msleep(20);
        order << 1;
        return QThread::currentThread();
    });
    QFuture<void> second = worker.run([&order] { order << 2; });
    QFuture<QString> third = worker.run([&order] {
        order << 3;
        return QThread::currentThread()->objectName();
    });
    EXPECT_EQ(third.result(), QStringLiteral("test-worker"));
    second.waitForFinished();
    EXPECT_NE(first.result(), QThread::currentThread());
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
}

TEST(WorkerThreadTest, ACoroutineIsServedByTheThreadAndFinishesItsFuture)
{
    WorkerThread worker(QStringLiteral("test-worker"));
    // The captures are read after the first wait, when the posted call has long returned.
    QFuture<bool> staying = worker.run([name = QStringLiteral("test-worker")]() -> QCoro::Task<bool> {
        QThread *before = QThread::currentThread();
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return QThread::currentThread() == before && before->objectName() == name;
    });
    EXPECT_TRUE(staying.result());

    QFuture<int> failing = worker.run([]() -> QCoro::Task<int> {
        // The throw comes after a suspension, when no caller is left on the stack, so the future
        // has to carry the exception to waitForFinished().
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("no answer");
    });
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
}

TEST(WorkerThreadTest, StoppingDropsQueuedWorkAndCancelsItsFuture)
{
    std::atomic<bool> ranLater = false;
    QFuture<void> later;
    {
        WorkerThread worker(QStringLiteral("test-worker"));
        std::atomic<bool> started = false;
        worker.run([&started] {
            started = true;
            QThread::msleep(50);
        });
        // Waits until the first job occupies the worker; what is queued next is then still waiting
        // when the scope ends.
        while (!started)
            QThread::yieldCurrentThread();
        later = worker.run([&ranLater] { ranLater = true; });
    }
    EXPECT_TRUE(later.isFinished());
    EXPECT_TRUE(later.isCanceled());
    EXPECT_FALSE(ranLater);
}

// Work put off runs there once its pause is over; work whose pause outlasts the thread is
// dropped, its timer stopped without a word.
TEST(WorkerThreadTest, WorkPutOffRunsAfterItsPauseOrIsDroppedWithTheThread)
{
    WarningCollector warnings;
    std::atomic<bool> dropped = false;
    {
        WorkerThread worker(QStringLiteral("test-worker"));
        QElapsedTimer waited;
        waited.start();
        const QFuture<QThread *> ran = worker.run([&worker, &dropped] {
            // Shared with the delayed call, because a QPromise destroyed before it finishes
            // cancels its future.
            auto promise = std::make_shared<QPromise<QThread *>>();
            QFuture<QThread *> future = promise->future();
            promise->start();
            worker.runLater(60, [promise] {
                promise->addResult(QThread::currentThread());
                promise->finish();
            });
            worker.runLater(60'000, [&dropped] { dropped = true; });
            return future;
        }).result();
        // The outer result() returned the inner future at once; this one blocks until the 60 ms
        // pause is over.
        ASSERT_EQ(ran.result()->objectName(), QStringLiteral("test-worker"));
        EXPECT_GE(waited.elapsed(), 50); // a coarse timer
    }
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
