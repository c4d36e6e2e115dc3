#include "AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

bool DBusAccessibilityBus::isEnabled()
{
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    if (!status.isValid())
        return false;
    const QDBusReply<QVariant> reply = status.call(QStringLiteral("Get"), QStringLiteral("org.a11y.Status"),
                                                   QStringLiteral("IsEnabled"));
    return reply.isValid() && reply.value().toBool();
}

void DBusAccessibilityBus::requestEnable()
{
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    if (status.isValid())
        status.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                    QVariant::fromValue(QDBusVariant(true)));
}
