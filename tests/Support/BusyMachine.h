#pragma once

#include <QObject>
#include <QThread>
#include <QTimer>

// The interface thread losing the processor now and then, for up to 40 ms, as on a busy
// machine: once started, every `everyMs` it sleeps for a length drawn from `seed`.
class BusyMachine
{
public:
    explicit BusyMachine(quint32 seed)
        : m_seed(seed)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_seed = m_seed * 1664525u + 1013904223u;
            QThread::msleep((m_seed >> 8) % 41);
        });
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

    void start(int everyMs) { m_timer.start(everyMs); }

private:
    QTimer m_timer;
    quint32 m_seed;
};
