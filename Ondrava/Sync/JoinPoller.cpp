/*
 * Runs two cancellable waits as coroutines: a repeating poll with a time limit and a one-shot
 * timeout. A start raises the generation number, and a coroutine that wakes to another number ends
 * without touching any state. The poller's flags and its restart all lead to relaunch, so at most
 * one loop is current. A guarded pointer is tested before the generation, since the object may be
 * gone after a co_await.
 */
#include "JoinPoller.h"

#include <QElapsedTimer>
#include <QPointer>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QCoro::Task<void> joinTimerSleep(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

} // namespace

JoinPoller::JoinPoller(QObject *parent) : JoinPoller(&monotonicMs, &joinTimerSleep, parent) {}

JoinPoller::JoinPoller(Clock clock, Sleep sleep, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_sleep(std::move(sleep))
{
    m_startedAt = m_clock();
}

JoinPoller::~JoinPoller()
{
    ++m_generation;
}

void JoinPoller::setActive(bool value)
{
    if (m_active == value)
        return;
    m_active = value;
    relaunch();
}

void JoinPoller::setForeground(bool value)
{
    if (m_foreground == value)
        return;
    m_foreground = value;
    relaunch();
}

void JoinPoller::restart()
{
    if (m_expired) {
        m_expired = false;
        emit expiredChanged();
    }
    // The limit counts from here; pausing with setActive or setForeground does not move it.
    m_startedAt = m_clock();
    relaunch();
}

void JoinPoller::relaunch()
{
    // A running loop stops at its next check; a poll under way finishes first.
    const quint64 generation = ++m_generation;
    if (m_active && m_foreground && !m_expired)
        run(generation);
}

QCoro::Task<void> JoinPoller::run(quint64 generation)
{
    QPointer<JoinPoller> self(this);
    for (;;) {
        if (!self || m_generation != generation)
            co_return;
        const qint64 elapsed = m_clock() - m_startedAt;
        if (elapsed >= m_pace.limitMs) {
            if (!m_expired) {
                m_expired = true;
                emit expiredChanged();
            }
            co_return;
        }
        // The copy lives in the coroutine frame, so the callable outlasts a poller destroyed
        // during the sleep.
        const Sleep sleep = m_sleep;
        // The limit is tested between rounds only: a sleep begun at 595 s ends at 605 s, one more
        // poll runs, and then the wait expires.
        co_await sleep(elapsed < m_pace.fastPeriodMs ? m_pace.fastMs : m_pace.slowMs);
        if (!self || m_generation != generation)
            co_return;
        if (m_poll) {
            // Copied so that a setPoll made during the poll cannot destroy the running callable.
            const Poll poll = m_poll;
            co_await poll();
        }
    }
}

JoinWaitTimeout::JoinWaitTimeout(QObject *parent) : JoinWaitTimeout(&joinTimerSleep, parent) {}

JoinWaitTimeout::JoinWaitTimeout(JoinPoller::Sleep sleep, QObject *parent) : QObject(parent), m_sleep(std::move(sleep)) {}

JoinWaitTimeout::~JoinWaitTimeout()
{
    ++m_generation;
}

void JoinWaitTimeout::start(std::optional<Session> session, qint64 round)
{
    // A repeated call must neither lengthen a wait under way nor clear a failure already reported
    // for it.
    if (m_key && m_key->first == session && m_key->second == round)
        return;
    m_key = std::make_pair(session, round);
    // Raised even without a session, so passing none cancels the running wait.
    const quint64 generation = ++m_generation;
    setFailed(false);
    if (session)
        run(generation, session->hasCode ? 300000 : 180000);
}

QCoro::Task<void> JoinWaitTimeout::run(quint64 generation, int ms)
{
    QPointer<JoinWaitTimeout> self(this);
    const JoinPoller::Sleep sleep = m_sleep;
    co_await sleep(ms);
    if (!self || m_generation != generation)
        co_return;
    setFailed(true);
}

void JoinWaitTimeout::setFailed(bool value)
{
    if (m_failed == value)
        return;
    m_failed = value;
    emit failedChanged();
}
