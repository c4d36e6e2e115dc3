#include "ColorSchemePortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
uint unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value.toUInt();
}
} // namespace

ColorSchemePortal::ColorSchemePortal(QObject *parent)
    : QObject(parent)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto call = QDBusMessage::createMethodCall(Portal, PortalPath, SettingsInterface, QStringLiteral("Read"));
    call.setArguments({AppearanceNamespace, ColorSchemeKey});
    auto reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    m_available = true;
    setScheme(unwrap(reply.arguments().constFirst()));
    bus.connect(Portal, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

ColorSchemePortal::Scheme ColorSchemePortal::scheme() const
{
    return m_scheme;
}

bool ColorSchemePortal::isAvailable() const
{
    return m_available;
}

void ColorSchemePortal::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    if (ns == AppearanceNamespace && key == ColorSchemeKey)
        setScheme(unwrap(value.variant()));
}

void ColorSchemePortal::setScheme(uint value)
{
    const Scheme next = value == 1 ? Scheme::Dark : value == 2 ? Scheme::Light : Scheme::NoPreference;
    if (next == m_scheme)
        return;
    m_scheme = next;
    emit schemeChanged();
}
