#pragma once

#include "UIDriver.h"

#include <QMutex>

#include <memory>

typedef struct _XDisplay Display;

// The user's Escape, seen as XInput2 raw key presses on the root window: every keyboard, no
// grab, so the key still reaches whatever window has the focus. XTest events carry no mark of
// their sender, so an Escape of the XTEST keyboard counts as the driver's own only while the
// driver has posted one not yet seen (expiring after 2 s); any other Escape stops.
class XInputEscWatch
{
public:
    class OwnEscapes
    {
    public:
        void posted();
        // True when an Escape of the XTEST keyboard was the driver's own.
        bool consume();

    private:
        QMutex m_mutex;
        QList<qint64> m_pending; // when each was posted
    };

    static bool isAvailable(Display *display);
    static std::unique_ptr<UIWatch> start(std::shared_ptr<OwnEscapes> own, std::function<void()> onEscape);
};
