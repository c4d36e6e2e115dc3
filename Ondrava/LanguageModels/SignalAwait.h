#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>

// co_await nextSignal(object, &Class::signal): suspends until the signal fires once, then
// resumes from the event loop. Resuming later, not inside the emission, keeps the emitter's
// code free of re-entry, and a burst of emissions resumes the waiter only once.
template<typename T, typename Signal>
class NextSignal
{
public:
    NextSignal(T *object, Signal signal) : m_object(object), m_signal(signal) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        QObject::connect(
            m_object, m_signal, m_object,
            [object = m_object, waiter] {
                QMetaObject::invokeMethod(object, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}

private:
    T *m_object;
    Signal m_signal;
};

template<typename T, typename Signal>
NextSignal<T, Signal> nextSignal(T *object, Signal signal)
{
    return NextSignal<T, Signal>(object, signal);
}
