#pragma once

#include "DesktopAccess.h"

// Input to other applications under X11: the front window from EWMH (or the input focus
// where no window manager runs), key chords through libxdo, and typing through XTest with
// the missing characters put on spare keys for the time of typing.
class X11SyntheticInput : public SyntheticInputInterface
{
public:
    X11SyntheticInput();
    ~X11SyntheticInput() override;

    bool isAvailable() const override;
    QString errorString() const override;
    std::optional<FrontApplication> frontmostApplication() override;
    std::optional<FrontApplication> clipboardOwner() override;
    bool modifiersHeld() override;
    bool sendKeyChord(const QString &chord) override;
    bool typeText(const QString &text) override;
    bool activateWindow(quint64 window) override;
    DesktopSubscription watchFrontmost(std::function<void()> changed) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
