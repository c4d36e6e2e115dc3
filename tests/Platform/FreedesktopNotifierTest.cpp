#include "DesktopNotifier.h"

#include "Eventually.h"
#include "FakeBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

const QString kNotifierService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifierPath = QStringLiteral("/org/freedesktop/Notifications");

// A small notification server on the tests' private session bus.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QVariantMap lastHints;
    QStringList lastActions;

public slots:
    quint32 Notify(const QString &, quint32, const QString &, const QString &, const QString &,
                   const QStringList &actions, const QVariantMap &hints, int)
    {
        lastActions = actions;
        lastHints = hints;
        return ++m_next;
    }
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("test-server");
    }

private:
    quint32 m_next = 40;
};

void emitFrom(QDBusConnection bus, const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(kNotifierPath, kNotifierService, name);
    signal.setArguments(arguments);
    bus.send(signal);
}

} // namespace

TEST(FreedesktopNotifier, ShowsThroughTheServiceAndHearsOnlyItsOwner)
{
    // The server lives on a connection of its own, as another process would.
    NotificationServer server;
    FakeBusService service(&server, kNotifierService, kNotifierPath, QDBusConnection::ExportAllSlots);
    ASSERT_TRUE(service.isOffered()) << "needs a session bus (dbus-run-session)";

    FreedesktopNotifier notifier;
    QList<std::pair<quint32, QString>> invoked;
    QList<std::pair<quint32, quint32>> closed;
    notifier.setEvents({[&](quint32 id, const QString &action) { invoked.append({id, action}); },
                        [&](quint32 id, quint32 reason) { closed.append({id, reason}); }});
    ASSERT_EVENTUALLY(notifier.isRunning());

    std::optional<quint32> shownId;
    bool answered = false;
    DesktopNotifier::Notice notice{QStringLiteral("起床"), QStringLiteral("7:00"), QString(),
                                   QStringLiteral("alarm-clock-elapsed"), [&](quint32 id) { shownId = id; },
                                   {{QStringLiteral("filing.file"), QStringLiteral("存起来")}}};
    ASSERT_TRUE(notifier.show(notice, [&](const std::optional<QString> &failure) { answered = !failure; }));
    ASSERT_EVENTUALLY(answered);
    EXPECT_EQ(shownId, 41u);
    EXPECT_EQ(server.lastHints.value(QStringLiteral("sound-name")).toString(), u"alarm-clock-elapsed");
    EXPECT_TRUE(server.lastActions.contains(QStringLiteral("default")));
    EXPECT_EQ(server.lastActions.mid(2), (QStringList{QStringLiteral("filing.file"), QStringLiteral("存起来")}));

    // A forged signal from another client is dropped; the owner's arrive.
    QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
    emitFrom(forger, QStringLiteral("ActionInvoked"), {quint32(41), QStringLiteral("default")});
    emitFrom(service.connection(), QStringLiteral("ActionInvoked"), {quint32(41), QStringLiteral("default")});
    emitFrom(service.connection(), QStringLiteral("NotificationClosed"), {quint32(41), quint32(2)});
    ASSERT_EVENTUALLY(!closed.isEmpty());
    EXPECT_EQ(invoked, (QList<std::pair<quint32, QString>>{{41u, QStringLiteral("default")}}));
    EXPECT_EQ(closed, (QList<std::pair<quint32, quint32>>{{41u, 2u}}));

    QDBusConnection::disconnectFromBus(QStringLiteral("forger"));
}

#include "FreedesktopNotifierTest.moc"
