/*
 * Runs a private D-Bus session bus with a gnome-keyring daemon on it, under a temporary home, so
 * tests can store, lock and unlock secrets apart from the desktop's own keyring. The constructor
 * starts the bus, learns its address, starts the daemon with that address and waits until the
 * secret service is registered. store() works through the separate secret-tool program, while
 * lock() and unlock() call the service over the shared connection from bus(). The destructor takes
 * things down in the reverse order.
 */
#include "DesktopKeyring.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
// The collection that the daemon's --unlock option opens with the password from its standard
// input; lock() and unlock() act on it.
const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");

// A secret as the Secret Service carries it: session, parameters, value, content type.
struct WireSecret
{
    // The order and types of the four fields are the wire format (oayays), so both stream
    // operators must keep to it.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

// Has to stand at global scope, which is why the unnamed namespace is closed before it and opened
// again after.
Q_DECLARE_METATYPE(WireSecret)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Nothing here reads a secret back, but qDBusRegisterMetaType needs both directions to exist.
const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

DesktopKeyring::DesktopKeyring()
{
    // Without both programs or a temporary directory there is nothing to run. This and every later
    // early return skip the assignment to m_available at the end.
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty() || !m_home.isValid())
        return;
    const QString config = m_home.filePath(QStringLiteral("bus.conf"));
    {
        // The inner block closes the file, and so writes it out, before dbus-daemon is told to
        // read it.
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // No service directories: nothing on this bus starts by itself (no prompt window on the
        // display the other tests share).
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir="
                   + m_home.path().toUtf8()
                   + "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    // With --nofork the daemon stays a child that the destructor can stop. The configuration names
    // only a directory for the socket, so the full address has to be read from standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray line;
    // The address may arrive in pieces, so reading goes on until the line end. A daemon that exits
    // or stays silent for ten seconds ends the loop as well.
    while (!line.contains('\n') && m_bus.waitForReadyRead(10000))
        line += m_bus.readAllStandardOutput();
    m_address = QString::fromUtf8(line.trimmed());
    if (m_address.isEmpty())
        return;
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    // A runtime directory is expected to be open to its owner alone.
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Has to come after m_address is set, because environment() copies it; otherwise the daemon
    // would not find this bus.
    m_keyring.setProcessEnvironment(environment());
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000))
        return;
    // The daemon reads the password until its input ends, so the channel must be closed. The bytes
    // must equal those unlock() sends later.
    m_keyring.write("pw");
    m_keyring.closeWriteChannel();
    QDBusConnection connection = bus();
    // A started process does not yet own its bus name, so this polls for up to ten seconds.
    // interface() is null when the connection failed, hence the check before using it.
    m_available = QTest::qWaitFor(
        [&] { return connection.interface() && connection.interface()->isServiceRegistered(kSecrets).value(); }, 10000);
}

DesktopKeyring::~DesktopKeyring()
{
    // Drops the connection by the name bus() gave it, before the bus goes away.
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-keyring-test"));
    // The keyring is a client of the bus, so it stops first. It gets three seconds to end by
    // itself before it is killed.
    if (m_keyring.state() != QProcess::NotRunning) {
        m_keyring.terminate();
        if (!m_keyring.waitForFinished(3000))
            m_keyring.kill();
        m_keyring.waitForFinished(1000);
    }
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }
}

QDBusConnection DesktopKeyring::bus() const
{
    // The first call connects; later ones get the existing connection of that name back, so
    // callers share one connection.
    return QDBusConnection::connectToBus(m_address, QStringLiteral("desktop-keyring-test"));
}

QProcessEnvironment DesktopKeyring::environment() const
{
    // Starts from the real environment so that PATH and the like still work, then points the bus
    // address and every home directory used here at the private ones.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    return env;
}

// Gives the secret through standard input, not as an argument; closing the channel marks its end.
// The service and account attributes are what a lookup finds the item by.
bool DesktopKeyring::store(const QString &account, const QString &secret)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("store"), QStringLiteral("--label=key"), QStringLiteral("xdg:schema"), QStringLiteral("ai.ondrava.Secret"),
                QStringLiteral("service"), QStringLiteral("ai.ondrava"), QStringLiteral("account"), account});
    if (!tool.waitForStarted(5000))
        return false;
    tool.write(secret.toUtf8());
    tool.closeWriteChannel();
    // The exit code means something only after a normal exit, so a timeout and a crash are ruled
    // out first.
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool DesktopKeyring::lock()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    // Lock takes an array of object paths, so even a single collection goes in a list.
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kLogin)});
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool DesktopKeyring::unlock()
{
    // Must run before a WireSecret is put into a message, since QtDBus cannot write an
    // unregistered type. Repeating it on later calls does no harm.
    qDBusRegisterMetaType<WireSecret>();
    QDBusConnection connection = bus();
    // A plain session carries the password, on the same connection as the call that uses it.
    QDBusMessage open = QDBusMessage::createMethodCall(kSecrets, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("OpenSession"));
    // The inner QDBusVariant makes the second argument a variant on the wire, as OpenSession's
    // signature demands.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = connection.call(open);
    // The reply carries the algorithm's output and then the session path, so two arguments are
    // required before the second is read.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    const auto session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    QDBusMessage unlock = QDBusMessage::createMethodCall(kSecrets, kServicePath,
                                                         QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                                         QStringLiteral("UnlockWithMasterPassword"));
    // The secret names the session just opened, which tells the service how its value was
    // transferred.
    unlock << QVariant::fromValue(QDBusObjectPath(kLogin))
           << QVariant::fromValue(WireSecret{session, QByteArray(), QByteArrayLiteral("pw"), QStringLiteral("text/plain")});
    return connection.call(unlock).type() == QDBusMessage::ReplyMessage;
}
