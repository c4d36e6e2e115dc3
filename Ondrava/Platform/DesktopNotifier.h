#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// The desktop's notification service. Showing never waits on the service: a service that
// hangs must not hold the GUI thread.
class DesktopNotifier
{
public:
    struct Notice
    {
        QString title;
        QString body;
        QString category;
        // A freedesktop sound name ("alarm-clock-elapsed"); empty for the default sound.
        QString sound;
        // Told the service's id of the shown notice, on the caller's thread.
        std::function<void(quint32 id)> shown;
        // Buttons besides the notice itself: (action id, title).
        QList<std::pair<QString, QString>> actions;
    };
    // What the user did with a shown notice: an action ("default" for the notice itself), or
    // a close with the service's reason (2 = dismissed by the user).
    struct Events
    {
        std::function<void(quint32 id, const QString &action)> invoked;
        std::function<void(quint32 id, quint32 reason)> closed;
    };
    // The reason a notice could not be shown; none once the desktop took it.
    using Done = std::function<void(std::optional<QString> failure)>;

    virtual ~DesktopNotifier() = default;
    // Hands the notice over. False when it cannot go out at all (no session bus); the answer
    // of the service comes later through `done`, on the caller's thread.
    virtual bool show(const Notice &notice, Done done = {}) = 0;
    // Whether a notification service is on the session bus now.
    virtual bool isRunning() = 0;
    // Signals come only from the service that owns the notification name.
    virtual void setEvents(Events events) { Q_UNUSED(events); }
};

// The freedesktop notification service on the session bus.
class FreedesktopNotifier : public DesktopNotifier
{
public:
    FreedesktopNotifier();
    ~FreedesktopNotifier() override;
    bool show(const Notice &notice, Done done = {}) override;
    bool isRunning() override;
    void setEvents(Events events) override;

private:
    class Listener;
    std::unique_ptr<Listener> m_listener;
};

// A desktop without notifications.
class NullDesktopNotifier : public DesktopNotifier
{
public:
    bool show(const Notice &, Done) override { return false; }
    bool isRunning() override { return false; }
};
