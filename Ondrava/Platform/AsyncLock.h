#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A lock for coroutines on the main thread: while it is busy, callers wait their turn in
// arrival order; releasing hands it to the first waiter, which resumes from the event loop.
// It is not re-entrant: a body that runs the same lock again would wait for itself for ever.
// Builds with checks catch that while the body runs up to its first suspension (where such
// calls are made) and report it loudly instead of hanging.
// A lock destroyed with its owner resumes no waiter any more, not even one it already handed
// the lock to: the waiter would run on in the gone owner.
class AsyncLock
{
public:
    AsyncLock() = default;
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    // Called when a locked body takes its own lock again; by default the process stops with
    // the message. When it returns, the inner run fails with std::logic_error instead of waiting.
    using ReentryHandler = void (*)(const char *message);
    static ReentryHandler setReentryHandler(ReentryHandler handler)
    {
        const ReentryHandler previous = s_reentry;
        s_reentry = handler;
        return previous;
    }

    bool isBusy() const { return m_busy; }
    qsizetype waiting() const { return qsizetype(m_waiters.size()); }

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
    void unlock() { release(); }
    void release()
    {
        if (m_waiters.empty()) {
            m_busy = false;
            return;
        }
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [next, alive = std::weak_ptr<const bool>(m_alive)] {
                if (!alive.expired())
                    next.resume();
            },
            Qt::QueuedConnection);
    }

    // Runs the work under the lock; the lock is released also when the work throws. The owner
    // may go while the work runs, the lock with it: the work's end then touches nothing of it.
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work)
    {
        checkNotEntering();
        const std::weak_ptr<const bool> alive = m_alive;
        co_await acquire();
        try {
            if constexpr (std::is_void_v<T>) {
                co_await start(work);
                if (!alive.expired())
                    release();
                co_return;
            } else {
                T result = co_await start(work);
                if (!alive.expired())
                    release();
                co_return result;
            }
        } catch (...) {
            if (!alive.expired())
                release();
            throw;
        }
    }

private:
    // Starts the body; while it runs up to its first suspension, this lock counts as entered.
    template <typename T>
    QCoro::Task<T> start(const std::function<QCoro::Task<T>()> &work)
    {
#ifndef NDEBUG
        s_entering.push_back(this);
        struct Leave
        {
            const AsyncLock *lock;
            ~Leave()
            {
                const auto it = std::find(s_entering.rbegin(), s_entering.rend(), lock);
                if (it != s_entering.rend())
                    s_entering.erase(std::next(it).base());
            }
        } leave{this};
#endif
        return work();
    }

    void checkNotEntering() const
    {
#ifndef NDEBUG
        if (std::find(s_entering.cbegin(), s_entering.cend(), this) == s_entering.cend())
            return;
        static const char message[] = "AsyncLock: a locked body ran its own lock again and would wait for itself";
        if (s_reentry)
            s_reentry(message);
        else
            qFatal("%s", message);
        throw std::logic_error(message);
#endif
    }

    bool m_busy = false;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    std::deque<std::coroutine_handle<>> m_waiters;
    static inline thread_local std::vector<const AsyncLock *> s_entering;
    static inline ReentryHandler s_reentry = nullptr;
};
