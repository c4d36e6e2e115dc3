#include "AtspiBusClient.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroFuture>
#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const int kStateActive = 1;

AtspiRef readRef(const QDBusArgument &argument)
{
    AtspiRef ref;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> ref.service >> path;
    argument.endStructure();
    ref.path = path.path();
    return ref;
}

// A reference held in a reply value, when it is one.
std::optional<AtspiRef> refIn(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    const AtspiRef found = readRef(argument);
    if (found.isNull())
        return std::nullopt;
    return found;
}

// Connecting blocks a thread until the bus answers; these threads do nothing else.
QThreadPool *connectPool()
{
    static QThreadPool pool;
    static const bool ready = [] {
        pool.setObjectName(QStringLiteral("ondrava-atspi-connect"));
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(ready);
    return &pool;
}

} // namespace

AtspiBusClient::AtspiBusClient(int timeoutMs, QString connectionName)
    : m_bus(QString()), m_connectionName(std::move(connectionName)), m_timeoutMs(timeoutMs)
{
}

QCoro::Task<bool> AtspiBusClient::connect()
{
    if (m_connected)
        co_return true;
    // The accessibility bus is a bus of its own; the session bus says where, asked without
    // blocking (a busy session bus would otherwise hold the interface).
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    QDBusPendingCall asking = QDBusConnection::sessionBus().asyncCall(ask, 2000);
    const QDBusMessage answer = co_await asking;
    if (m_connected)
        co_return true;
    if (failed(answer) || answer.arguments().isEmpty())
        co_return false;
    const QString address = answer.arguments().constFirst().toString();
    if (address.isEmpty())
        co_return false;
    // Connecting blocks until the bus has greeted the connection, tens of milliseconds on a
    // busy machine: done on a worker while the caller awaits.
    const QString name = QStringLiteral("ondrava-atspi-") + m_connectionName + u'-' + address;
    // Not on Qt's shared pool: that one serves other work and is waited for at quit.
    QFuture<QDBusConnection> connecting
        = QtConcurrent::run(connectPool(), [address, name] { return QDBusConnection::connectToBus(address, name); });
    const QDBusConnection bus = co_await connecting;
    if (m_connected)
        co_return true;
    m_bus = bus;
    m_connected = m_bus.isConnected();
    co_return m_connected;
}

QDBusPendingCall AtspiBusClient::call(const AtspiRef &ref, const QString &interface, const QString &method,
                                      const QVariantList &arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
    message.setArguments(arguments);
    return m_bus.asyncCall(message, m_timeoutMs);
}

QDBusPendingCall AtspiBusClient::property(const AtspiRef &ref, const QString &interface, const QString &name) const
{
    return call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
}

QCoro::Task<std::optional<qint64>> AtspiBusClient::processOf(QString service)
{
    if (const auto known = m_pids.constFind(service); known != m_pids.constEnd())
        co_return *known;
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
    message.setArguments({service});
    QDBusPendingCall asking = m_bus.asyncCall(message, m_timeoutMs);
    const QDBusMessage reply = co_await asking;
    const auto pid = value(reply);
    if (!pid)
        co_return std::nullopt;
    m_pids.insert(service, pid->toLongLong());
    co_return pid->toLongLong();
}

QCoro::Task<std::optional<AtspiRef>> AtspiBusClient::application(qint64 pid)
{
    auto connecting = connect();
    if (!co_await std::move(connecting))
        co_return std::nullopt;
    const AtspiRef desktop{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
    QDBusPendingCall listing = call(desktop, kAccessible, QString::fromLatin1("GetChildren"));
    const QList<AtspiRef> apps = refs(co_await listing);
    // Every application is asked at once; the registry lists few.
    std::vector<QCoro::Task<std::optional<qint64>>> asking;
    for (const AtspiRef &app : apps)
        asking.push_back(processOf(app.service));
    std::optional<AtspiRef> found;
    for (size_t i = 0; i < asking.size(); ++i) {
        const auto owner = co_await std::move(asking[i]);
        if (!found && owner == pid)
            found = apps.at(qsizetype(i));
    }
    co_return found;
}

QCoro::Task<std::optional<AtspiRef>> AtspiBusClient::targetWindow(AtspiRef application)
{
    QDBusPendingCall listing = call(application, kAccessible, QString::fromLatin1("GetChildren"));
    const QList<AtspiRef> windows = refs(co_await listing);
    QList<QDBusPendingCall> states;
    for (const AtspiRef &window : windows)
        states << call(window, kAccessible, QStringLiteral("GetState"));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QDBusMessage reply = co_await states[i];
        if (const auto set = AtspiBusClient::states(reply); set && hasState(*set, kStateActive))
            co_return windows.at(i);
    }
    if (windows.isEmpty())
        co_return std::nullopt;
    co_return windows.constFirst();
}

QList<AtspiRef> AtspiBusClient::refs(const QDBusMessage &reply)
{
    QList<AtspiRef> list;
    if (failed(reply) || reply.arguments().isEmpty())
        return list;
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>())
        return list;
    const QDBusArgument argument = first.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return list;
    argument.beginArray();
    while (!argument.atEnd())
        list << readRef(argument);
    argument.endArray();
    return list;
}

std::optional<AtspiRef> AtspiBusClient::ref(const QDBusMessage &reply)
{
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    return refIn(reply.arguments().constFirst());
}

std::optional<AtspiRef> AtspiBusClient::refProperty(const QDBusMessage &reply)
{
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    return refIn(reply.arguments().constFirst().value<QDBusVariant>().variant());
}

std::optional<quint64> AtspiBusClient::states(const QDBusMessage &reply)
{
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    QList<uint> words;
    if (first.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = first.value<QDBusArgument>();
        argument >> words;
    } else {
        words = first.value<QList<uint>>();
    }
    if (words.isEmpty())
        return std::nullopt;
    return quint64(words.value(0)) | (quint64(words.value(1)) << 32);
}

QMap<QString, QString> AtspiBusClient::attributes(const QDBusMessage &reply)
{
    QMap<QString, QString> map;
    if (failed(reply) || reply.arguments().isEmpty())
        return map;
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>())
        return map;
    const QDBusArgument argument = first.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType)
        return map;
    argument >> map;
    return map;
}

std::optional<QRect> AtspiBusClient::rect(const QDBusMessage &reply)
{
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = first.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

std::optional<QVariant> AtspiBusClient::value(const QDBusMessage &reply)
{
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant first = reply.arguments().constFirst();
    if (first.canConvert<QDBusVariant>() && first.userType() == qMetaTypeId<QDBusVariant>())
        first = first.value<QDBusVariant>().variant();
    return first;
}
