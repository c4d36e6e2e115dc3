#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// A thread of its own with an event loop: each piece of work runs there, in order, and its
// result comes back as a future to await. Work that is a coroutine is started there and its
// awaits are served by that thread; the future finishes when it returns.
class WorkerThread
{
public:
    explicit WorkerThread(const QString &name);
    // Work still queued or under way is dropped, its future cancelled: its caller is gone.
    ~WorkerThread();

    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    template <typename Work>
    auto run(Work work)
    {
        using Returned = std::invoke_result_t<Work &>;
        if constexpr (QCoro::detail::isTask_v<Returned>) {
            using Value = typename Returned::value_type;
            auto promise = std::make_shared<QPromise<Value>>();
            QFuture<Value> future = promise->future();
            promise->start();
            post([work = std::move(work), promise]() mutable { fulfil<Value>(std::move(work), promise); });
            return future;
        } else {
            auto promise = std::make_shared<QPromise<Returned>>();
            QFuture<Returned> future = promise->future();
            promise->start();
            post([work = std::move(work), promise]() mutable {
                if constexpr (std::is_void_v<Returned>)
                    work();
                else
                    promise->addResult(work());
                promise->finish();
            });
            return future;
        }
    }

    // Runs `work` there once `delayMs` have passed, unless the thread ends first. Called there.
    void runLater(int delayMs, std::function<void()> work);

private:
    void post(std::function<void()> work);

    // The work is kept here, in the frame, for as long as its coroutine runs: a lambda's
    // captures live in the lambda, not in the coroutine it starts.
    template <typename Value, typename Work>
    static QCoro::Task<void> fulfil(Work work, std::shared_ptr<QPromise<Value>> promise)
    {
        try {
            QCoro::Task<Value> task = work();
            if constexpr (std::is_void_v<Value>) {
                co_await std::move(task);
            } else {
                Value value = co_await std::move(task);
                promise->addResult(std::move(value));
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }

    QThread m_thread;
    QObject m_context;
};
