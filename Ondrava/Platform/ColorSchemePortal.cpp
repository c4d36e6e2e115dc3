#include "ColorSchemePortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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

ColorSchemePortal::Scheme schemeOf(uint value)
{
    switch (value) {
    case 1: return ColorSchemePortal::Scheme::Dark;
    case 2: return ColorSchemePortal::Scheme::Light;
    default: return ColorSchemePortal::Scheme::NoPreference;
    }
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
    m_reading = bus.asyncCall(call, 1000);
    auto *watcher = new QDBusPendingCallWatcher(*m_reading, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const Scheme before = m_scheme;
        settle();
        if (m_scheme != before)
            emit schemeChanged();
    });
}

void ColorSchemePortal::settle() const
{
    if (!m_reading)
        return;
    m_reading->waitForFinished();
    const QDBusMessage reply = m_reading->reply();
    m_reading.reset();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    m_scheme = schemeOf(unwrap(reply.arguments().constFirst()));
    auto *self = const_cast<ColorSchemePortal *>(this);
    QDBusConnection::sessionBus().connect(Portal, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), self,
                                          SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

ColorSchemePortal::Scheme ColorSchemePortal::scheme() const
{
    settle();
    return m_scheme;
}

void ColorSchemePortal::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    if (ns == AppearanceNamespace && key == ColorSchemeKey)
        setScheme(unwrap(value.variant()));
}

void ColorSchemePortal::setScheme(uint value)
{
    settle();
    const Scheme next = schemeOf(value);
    if (next == m_scheme)
        return;
    m_scheme = next;
    emit schemeChanged();
}
