#pragma once

#include <QObject>
#include <QString>

// logind on the system bus: tells when the machine goes to sleep and wakes up, and holds
// an inhibitor lock that keeps it from idling into sleep. Without logind (containers,
// tests) it reports unavailable and does nothing.
class SystemPower : public QObject
{
    Q_OBJECT

public:
    explicit SystemPower(QObject *parent = nullptr);

    bool isAvailable() const;

signals:
    void aboutToSleep();
    void resumed();

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    bool m_available = false;
};

// One held "idle" inhibitor lock of logind; released by end() or when destroyed.
class IdleInhibitor
{
public:
    IdleInhibitor() = default;
    ~IdleInhibitor();
    IdleInhibitor(const IdleInhibitor &) = delete;
    IdleInhibitor &operator=(const IdleInhibitor &) = delete;

    // False when logind refused or is not there; the program goes on without the lock.
    bool begin(const QString &reason);
    void end();
    bool isHeld() const;

private:
    int m_fd = -1;
};
