/*
 * Asks the host name service over the system bus for one name and Qt for the other; neither falls
 * back to the other when empty.
 */
#include "HostName.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QHostInfo>

namespace HostName {

QString pretty()
{
    QDBusInterface hostname(QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
                            QStringLiteral("org.freedesktop.hostname1"), QDBusConnection::systemBus());
    if (!hostname.isValid())
        return {};
    // Set before the read, which blocks.
    hostname.setTimeout(500);
    return hostname.property("PrettyHostname").toString();
}

QString plain()
{
    return QHostInfo::localHostName();
}

} // namespace HostName
