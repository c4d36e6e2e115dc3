#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Paces the sync passes of a screen that waits for the other side of a join: every 3 s in
// the first minute, every 10 s after that, and gives up after 10 minutes (`expired`) until
// `restart`. Polls only while `active` and `foreground`; the clock keeps running meanwhile.
class JoinPoller : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;              // monotonic milliseconds
    using Sleep = std::function<QCoro::Task<void>(int)>; // milliseconds
    using Poll = std::function<QCoro::Task<void>()>;

    struct Pace
    {
        int fastMs = 3000;
        int fastPeriodMs = 60000;
        int slowMs = 10000;
        int limitMs = 600000;
    };

    explicit JoinPoller(QObject *parent = nullptr);
    JoinPoller(Clock clock, Sleep sleep, QObject *parent = nullptr);
    ~JoinPoller() override;

    bool expired() const { return m_expired; }
    void setActive(bool value);
    void setForeground(bool value);
    // One poll.
    void setPoll(Poll poll) { m_poll = std::move(poll); }

    // A new wait: clears `expired` and measures from now.
    void restart();

signals:
    void expiredChanged();

private:
    void relaunch();
    QCoro::Task<void> run(quint64 generation);

    Clock m_clock;
    Sleep m_sleep;
    Poll m_poll;
    Pace m_pace;
    bool m_expired = false;
    bool m_active = false;
    bool m_foreground = true;
    qint64 m_startedAt = 0;
    quint64 m_generation = 0;
};

// Marks one wait for the other side failed after 180 s, or 300 s after a typed pair code.
// Starting it again with an equal session and round changes nothing.
class JoinWaitTimeout : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        QString shown;
        std::optional<QString> name;
        bool hasCode = false;
        friend bool operator==(const Session &, const Session &) = default;
    };

    explicit JoinWaitTimeout(QObject *parent = nullptr);
    JoinWaitTimeout(JoinPoller::Sleep sleep, QObject *parent = nullptr);
    ~JoinWaitTimeout() override;

    bool failed() const { return m_failed; }
    void start(std::optional<Session> session, qint64 round);

signals:
    void failedChanged();

private:
    QCoro::Task<void> run(quint64 generation, int ms);
    void setFailed(bool value);

    JoinPoller::Sleep m_sleep;
    std::optional<std::pair<std::optional<Session>, qint64>> m_key;
    bool m_failed = false;
    quint64 m_generation = 0;
};
