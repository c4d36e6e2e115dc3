#pragma once

#include <QHash>
#include <QString>

#include <mutex>

// Requests per client address within a window, kept in memory: a bound on what one client
// may cost, not an account of it (each server process counts its own). Safe from any thread.
class ClientRateLimit
{
public:
    ClientRateLimit(int count, qint64 windowMs)
        : m_count(count)
        , m_windowMs(windowMs)
    {
    }

    // Whether the client may make one more request now; counts it when it may.
    bool take(const QString &client, qint64 nowMs)
    {
        std::lock_guard lock(m_mutex);
        if (m_windows.size() > 100'000)
            forgetOld(nowMs);
        Window &window = m_windows[client];
        if (nowMs - window.startMs >= m_windowMs || nowMs < window.startMs)
            window = {nowMs, 0};
        if (window.used >= m_count)
            return false;
        ++window.used;
        return true;
    }

    // Whether the client is already past its bound, without counting.
    bool exhausted(const QString &client, qint64 nowMs) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_windows.constFind(client);
        return it != m_windows.cend() && nowMs - it->startMs < m_windowMs && nowMs >= it->startMs
            && it->used >= m_count;
    }

private:
    struct Window
    {
        qint64 startMs = 0;
        int used = 0;
    };

    void forgetOld(qint64 nowMs)
    {
        for (auto it = m_windows.begin(); it != m_windows.end();)
            it = nowMs - it->startMs >= m_windowMs ? m_windows.erase(it) : std::next(it);
    }

    int m_count;
    qint64 m_windowMs;
    mutable std::mutex m_mutex;
    QHash<QString, Window> m_windows;
};
