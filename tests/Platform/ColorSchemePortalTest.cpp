#include "ColorSchemePortal.h"

#include "Eventually.h"
#include "FakeBusService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal on the tests' private session bus. It answers from this thread, so
// a portal object that waited for the answer while being made would never get it.
class SettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;

public slots:
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        if (ns != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // Older portals wrap the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

} // namespace

TEST(ColorSchemePortal, AsksWithoutWaitingAndFollowsTheDesktop)
{
    SettingsPortal server;
    FakeBusService service(&server, kService, kPath, QDBusConnection::ExportAllSlots);
    ASSERT_TRUE(service.isOffered()) << "needs a session bus (dbus-run-session)";

    {
        QElapsedTimer made;
        made.start();
        ColorSchemePortal portal;
        EXPECT_LT(made.elapsed(), 500);
        QSignalSpy changed(&portal, &ColorSchemePortal::schemeChanged);
        ASSERT_EVENTUALLY(changed.count() == 1);
        EXPECT_EQ(portal.scheme(), ColorSchemePortal::Scheme::Dark);

        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(2)));
        service.connection().send(signal);
        ASSERT_EVENTUALLY(changed.count() == 2);
        EXPECT_EQ(portal.scheme(), ColorSchemePortal::Scheme::Light);
    }

    service.withdraw();

    // Without a portal the first read waits only for the bus's refusal: no preference.
    ColorSchemePortal none;
    EXPECT_EQ(none.scheme(), ColorSchemePortal::Scheme::NoPreference);
}

#include "ColorSchemePortalTest.moc"
