#include "AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

#include <utility>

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

QDBusMessage isEnabledCall()
{
    QDBusMessage get = statusCall(QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    return get;
}

// An answer read ahead stands for a read this long after it was sent; later ones ask again.
constexpr qint64 ReadAheadLifetimeMs = 1000;

} // namespace

DBusAccessibilityBus::DBusAccessibilityBus() = default;

DBusAccessibilityBus::DBusAccessibilityBus(const QDBusConnection &bus)
    : m_bus(bus)
{
}

bool DBusAccessibilityBus::isEnabled()
{
    if (const std::optional<QDBusPendingCall> ahead = std::exchange(m_ahead, std::nullopt);
        ahead && m_aheadSent.elapsed() <= ReadAheadLifetimeMs) {
        QDBusPendingReply<QVariant> reply(*ahead);
        reply.waitForFinished();
        return reply.isValid() && reply.value().toBool();
    }
    const QDBusReply<QVariant> reply = connection().call(isEnabledCall());
    return reply.isValid() && reply.value().toBool();
}

void DBusAccessibilityBus::readAhead()
{
    m_ahead = connection().asyncCall(isEnabledCall());
    m_aheadSent.start();
}

void DBusAccessibilityBus::requestEnable()
{
    m_ahead.reset();
    QDBusMessage set = statusCall(QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    connection().call(set);
}

QDBusConnection DBusAccessibilityBus::connection() const
{
    return m_bus ? *m_bus : QDBusConnection::sessionBus();
}
