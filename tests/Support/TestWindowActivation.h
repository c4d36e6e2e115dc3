#pragma once

#include "OtherProcessId.h"
#include "WindowActivation.h"

#include <QList>

// The desktop's windows as the test sets them: the window in front, windows that are gone and
// the current desktop; notes every window it was asked to bring to the front.
class TestWindowActivation : public WindowActivation
{
public:
    bool isAvailable() const override { return true; }
    std::optional<ActiveWindow> activeWindow() override { return front; }
    bool windowExists(quint64 window) override { return !gone.contains(window); }
    bool activate(quint64 window) override
    {
        activated << window;
        return true;
    }
    std::optional<quint32> currentDesktop() override { return desktop; }

    std::optional<ActiveWindow> front = ActiveWindow{77, OtherProcessId};
    std::optional<quint32> desktop = 0;
    QList<quint64> gone;
    QList<quint64> activated;
};
