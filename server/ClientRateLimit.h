#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

// Requests per client within a window, kept in memory: a bound on what one client may cost,
// not an account of it (each server process counts its own). Safe from any thread.
//
// Every call costs O(1) amortised however many clients it holds: windows end in the order they
// began, so those that ended are dropped from the front of that order as calls come. Past
// `maxClients` the oldest windows are forgotten first.
class ClientRateLimit
{
public:
    // About 150 bytes each: the memory one limit may take is bounded too.
    static constexpr qsizetype defaultMaxClients = 200'000;

    ClientRateLimit(int count, qint64 windowMs, qsizetype maxClients = defaultMaxClients)
        : m_count(count)
        , m_windowMs(windowMs)
        , m_maxClients(std::max<qsizetype>(1, maxClients))
    {
    }

    // Whether the client may make one more request now; counts it when it may.
    bool take(const QString &client, qint64 nowMs)
    {
        std::lock_guard lock(m_mutex);
        forgetEnded(nowMs);
        auto it = m_windows.find(client);
        if (it == m_windows.end()) {
            while (m_windows.size() >= m_maxClients && !m_order.empty())
                forgetFront();
            it = m_windows.insert(client, {nowMs, 0});
            m_order.emplace_back(nowMs, client);
        } else if (ended(*it, nowMs)) {
            *it = {nowMs, 0};
            m_order.emplace_back(nowMs, client);
        }
        if (it->used >= m_count)
            return false;
        ++it->used;
        return true;
    }

    // Whether the client is already past its bound, without counting.
    bool exhausted(const QString &client, qint64 nowMs) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_windows.constFind(client);
        return it != m_windows.cend() && !ended(*it, nowMs) && it->used >= m_count;
    }

    // Clients whose window has not been dropped yet.
    qsizetype clients() const
    {
        std::lock_guard lock(m_mutex);
        return m_windows.size();
    }

private:
    struct Window
    {
        qint64 startMs = 0;
        int used = 0;
    };

    // A clock set back starts the window again.
    bool ended(const Window &window, qint64 nowMs) const
    {
        return nowMs - window.startMs >= m_windowMs || nowMs < window.startMs;
    }

    void forgetEnded(qint64 nowMs)
    {
        while (!m_order.empty() && nowMs - m_order.front().first >= m_windowMs)
            forgetFront();
    }

    // The front of the order is dropped; its client too unless its window started again since.
    void forgetFront()
    {
        const auto &[startMs, client] = m_order.front();
        const auto it = m_windows.find(client);
        if (it != m_windows.end() && it->startMs == startMs)
            m_windows.erase(it);
        m_order.pop_front();
    }

    int m_count;
    qint64 m_windowMs;
    qsizetype m_maxClients;
    mutable std::mutex m_mutex;
    QHash<QString, Window> m_windows;
    // When each window began, in the order they began.
    std::deque<std::pair<qint64, QString>> m_order;
};
