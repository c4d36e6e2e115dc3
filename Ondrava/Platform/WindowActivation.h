#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

// The window in front and handing the focus back to it, for panels that float over other
// applications. X11 has no panel that takes the keyboard without activating this program, so
// a panel remembers the window that was active before it showed and asks for it back.
struct ActiveWindow
{
    quint64 window = 0;
    qint64 pid = 0; // 0 when the window does not say
};

class WindowActivation
{
public:
    virtual ~WindowActivation() = default;
    virtual bool isAvailable() const = 0;
    // The window the desktop reports as active, none when it reports none.
    virtual std::optional<ActiveWindow> activeWindow() = 0;
    // Whether the window still exists (its application may have quit since).
    virtual bool windowExists(quint64 window) = 0;
    // Asks the window manager to activate the window; false when the request could not be sent.
    virtual bool activate(quint64 window) = 0;
    // The desktop (workspace) shown now, none where the desktop does not say.
    virtual std::optional<quint32> currentDesktop() { return std::nullopt; }
};

class NullWindowActivation : public WindowActivation
{
public:
    bool isAvailable() const override { return false; }
    std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
    bool windowExists(quint64) override { return false; }
    bool activate(quint64) override { return false; }
};

// `_NET_ACTIVE_WINDOW` of the X11 session this program runs on; the null one elsewhere.
std::unique_ptr<WindowActivation> createWindowActivation();
