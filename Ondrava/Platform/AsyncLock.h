#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>

// A lock for coroutines on the main thread: while it is busy, callers wait their turn in
// arrival order; releasing hands it to the first waiter, which resumes from the event loop.
class AsyncLock
{
public:
    bool isBusy() const { return m_busy; }

    // Waits for the lock and takes it.
    auto acquire()
    {
        struct Awaiter
        {
            AsyncLock *lock;
            bool await_ready()
            {
                if (lock->m_busy)
                    return false;
                lock->m_busy = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> waiter) { lock->m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    // Hands the lock to the first waiter (which keeps it busy) or frees it.
    void release()
    {
        if (m_waiters.empty()) {
            m_busy = false;
            return;
        }
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    // Runs the work under the lock; the lock is released also when the work throws.
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work)
    {
        co_await acquire();
        try {
            if constexpr (std::is_void_v<T>) {
                co_await work();
                release();
                co_return;
            } else {
                T result = co_await work();
                release();
                co_return result;
            }
        } catch (...) {
            release();
            throw;
        }
    }

private:
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
