#pragma once

#include <QString>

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
    };
    // The reason a notice could not be shown; none once the desktop took it.
    using Done = std::function<void(std::optional<QString> failure)>;

    virtual ~DesktopNotifier() = default;
    // Hands the notice over. False when it cannot go out at all (no session bus); the answer
    // of the service comes later through `done`, on the caller's thread.
    virtual bool show(const Notice &notice, Done done = {}) = 0;
    // Whether a notification service is on the session bus now.
    virtual bool isRunning() = 0;
};

// The freedesktop notification service on the session bus.
class FreedesktopNotifier : public DesktopNotifier
{
public:
    bool show(const Notice &notice, Done done = {}) override;
    bool isRunning() override;
};

// A desktop without notifications.
class NullDesktopNotifier : public DesktopNotifier
{
public:
    bool show(const Notice &, Done) override { return false; }
    bool isRunning() override { return false; }
};
