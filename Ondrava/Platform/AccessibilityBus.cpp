#include "AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

// A plain call: a proxy object would first ask the bus for the owner and the object's
// introspection, two more waits on the interface thread at every start. The bus may start the
// service: Qt's bridge to screen readers needs the accessibility stack running.
QDBusMessage statusCall(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), method);
    return call;
}

} // namespace

DBusAccessibilityBus::DBusAccessibilityBus() = default;

DBusAccessibilityBus::DBusAccessibilityBus(const QDBusConnection &bus)
    : m_bus(bus)
{
}

bool DBusAccessibilityBus::isEnabled()
{
    QDBusMessage get = statusCall(QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusReply<QVariant> reply = connection().call(get);
    return reply.isValid() && reply.value().toBool();
}

void DBusAccessibilityBus::requestEnable()
{
    QDBusMessage set = statusCall(QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    connection().call(set);
}

QDBusConnection DBusAccessibilityBus::connection() const
{
    return m_bus ? *m_bus : QDBusConnection::sessionBus();
}
