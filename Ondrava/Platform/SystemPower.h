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

// A lock that keeps the machine from idling into sleep while it is held.
class IdleInhibitor
{
public:
    virtual ~IdleInhibitor() = default;
    // False when the lock could not be taken; the program goes on without it.
    virtual bool begin(const QString &reason) = 0;
    virtual void end() = 0;
    virtual bool isHeld() const = 0;
};

// logind's "idle" inhibitor lock over the system bus; released by end() or when destroyed.
class LogindIdleInhibitor : public IdleInhibitor
{
public:
    LogindIdleInhibitor() = default;
    ~LogindIdleInhibitor() override;
    LogindIdleInhibitor(const LogindIdleInhibitor &) = delete;
    LogindIdleInhibitor &operator=(const LogindIdleInhibitor &) = delete;

    bool begin(const QString &reason) override;
    void end() override;
    bool isHeld() const override;

private:
    int m_fd = -1;
};

// Holds nothing: for a desktop without logind.
class NullIdleInhibitor : public IdleInhibitor
{
public:
    bool begin(const QString &) override { return false; }
    void end() override {}
    bool isHeld() const override { return false; }
};
