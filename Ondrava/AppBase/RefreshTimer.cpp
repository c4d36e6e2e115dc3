#include "RefreshTimer.h"

#include <time.h>

RefreshTimer::RefreshTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RefreshTimer::onTimeout);
}

qint64 RefreshTimer::continuousNow()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void RefreshTimer::start(std::chrono::milliseconds interval, Action action)
{
    ++m_generation;
    m_interval = interval;
    m_action = std::move(action);
    m_running = false;
    arm();
}

void RefreshTimer::arm()
{
    m_deadline = continuousNow() + m_interval.count();
    scheduleCheck();
}

void RefreshTimer::scheduleCheck()
{
    const qint64 remaining = std::max<qint64>(0, m_deadline - continuousNow());
    // The GUI timer stops while the machine sleeps, so it is never trusted for long.
    m_timer.start(int(std::min<qint64>(remaining, MaxWaitStep.count())));
}

void RefreshTimer::onTimeout()
{
    if (!m_action || m_running)
        return;
    if (continuousNow() < m_deadline) {
        scheduleCheck();
        return;
    }
    run(m_generation);
}

QCoro::Task<void> RefreshTimer::run(quint64 generation)
{
    m_running = true;
    Action action = m_action;
    co_await action();
    // A start() during the run replaced this loop; the new one is already armed.
    if (generation != m_generation)
        co_return;
    m_running = false;
    arm();
}
