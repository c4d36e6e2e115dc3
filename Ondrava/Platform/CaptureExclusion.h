#pragma once

#include <QString>

#include <memory>

// Keeps the application's windows out of screenshots and screen sharing while a secret is
// shown in clear. An X11 server gives every client every window's pixels, so the desktop's
// guard reports itself unavailable and excludes nothing: no text may promise this protection,
// and hiding revealed values on lock is what stands in for it.
class CaptureExclusion
{
public:
    virtual ~CaptureExclusion() = default;
    virtual bool isAvailable() const = 0;
    // Why the protection is missing, for the logs and the settings' explanations.
    virtual QString unavailableReason() const = 0;
    // True while at least one secret is shown; a guard that is unavailable does nothing.
    virtual void setExcluded(bool excluded) = 0;
};

// The desktop's guard (X11, and Wayland without a protocol for it): always unavailable.
class DesktopCaptureExclusion : public CaptureExclusion
{
public:
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override;
    void setExcluded(bool) override {}
};

std::shared_ptr<CaptureExclusion> createDesktopCaptureExclusion();
