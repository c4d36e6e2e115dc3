#pragma once

#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// The unbounded buffer between one producing task and the one task that consumes its events.
// The consumer resumes from the event loop, never inside the producer's step, and a burst of
// events resumes it once.
template<typename T>
class EventChannel
{
public:
    void push(T event)
    {
        if (m_closed)
            return;
        m_events.push_back(std::move(event));
        wake();
    }

    // Nothing is taken after this; the consumer gets what is buffered, then `error` if any.
    void close(std::exception_ptr error = nullptr)
    {
        if (m_closed)
            return;
        m_closed = true;
        m_error = std::move(error);
        wake();
    }

    bool closed() const { return m_closed; }

    // The next event, or nothing once the channel is closed and drained; throws the error it
    // was closed with. The call keeps the channel alive while it waits.
    static QCoro::Task<std::optional<T>> next(std::shared_ptr<EventChannel> channel)
    {
        for (;;) {
            if (!channel->m_events.empty()) {
                T event = std::move(channel->m_events.front());
                channel->m_events.pop_front();
                co_return event;
            }
            if (channel->m_closed) {
                if (channel->m_error)
                    std::rethrow_exception(channel->m_error);
                co_return std::nullopt;
            }
            co_await Wait{channel.get()};
        }
    }

private:
    struct Wait
    {
        EventChannel *channel;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { channel->m_waiter = handle; }
        void await_resume() const noexcept {}
    };

    void wake()
    {
        // The handle is taken first, so a burst of events queues one resumption.
        if (auto handle = std::exchange(m_waiter, {}))
            QMetaObject::invokeMethod(&m_context, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    std::deque<T> m_events;
    bool m_closed = false;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
    // Where the resumption is queued: it goes with the channel.
    QObject m_context;
};
