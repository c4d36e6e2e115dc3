#pragma once

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// A restartable repeating task. The interval is measured on the clock that keeps
// counting while the machine sleeps, so a refresh that fell due during sleep runs
// right after waking; each interval starts when the previous run has finished.
class RefreshTimer : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit RefreshTimer(QObject *parent = nullptr);

    // Replaces any running loop; the first run comes one interval after this call.
    void start(std::chrono::milliseconds interval, Action action);
    bool isRunning() const { return bool(m_action); }


    // Milliseconds on the clock that counts sleep too.
    static qint64 continuousNow();
    // How long a wait may be before the deadline is looked at again.
    static constexpr std::chrono::milliseconds MaxWaitStep{30000};

private:
    void arm();
    void scheduleCheck();
    void onTimeout();
    QCoro::Task<void> run(quint64 generation);

    QTimer m_timer;
    Action m_action;
    std::chrono::milliseconds m_interval{0};
    qint64 m_deadline = 0;
    quint64 m_generation = 0;
    bool m_running = false;
};
