#pragma once

#include <QDBusConnection>

// Whether the test program has a session bus to talk over; tests of the bus skip without one.
inline bool sessionBusAvailable()
{
    return QDBusConnection::sessionBus().isConnected();
}
