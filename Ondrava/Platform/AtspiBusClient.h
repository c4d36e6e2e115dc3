#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QHash>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <optional>

// One element on the accessibility bus: the application's connection and the object's path.
struct AtspiRef
{
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty() || path.isEmpty() || path == QLatin1String("/org/a11y/atspi/null"); }
    friend bool operator==(const AtspiRef &, const AtspiRef &) = default;
};

// Asynchronous calls on the AT-SPI bus through QtDBus, for callers that must not block the
// thread they run on: every call is sent at once and awaited, so many can be in flight and the
// event loop keeps running while other applications answer.
class AtspiBusClient
{
public:
    // Clients of one `connectionName` share a connection to the bus; a client used on another
    // thread takes a name of its own, so its replies do not wait behind the others'.
    explicit AtspiBusClient(int timeoutMs, QString connectionName = {});
    // Finds and joins the accessibility bus on first use; false when there is none.
    QCoro::Task<bool> connect();

    QDBusPendingCall call(const AtspiRef &ref, const QString &interface, const QString &method,
                          const QVariantList &arguments = {}) const;
    QDBusPendingCall property(const AtspiRef &ref, const QString &interface, const QString &name) const;

    // The application of a process, and its window: the active one, else its first.
    QCoro::Task<std::optional<AtspiRef>> application(qint64 pid);
    QCoro::Task<std::optional<AtspiRef>> targetWindow(AtspiRef application);
    QCoro::Task<std::optional<qint64>> processOf(QString service);

    // Decoders of the replies; nothing when the call failed or answered another shape.
    static bool failed(const QDBusMessage &reply) { return reply.type() != QDBusMessage::ReplyMessage; }
    static QList<AtspiRef> refs(const QDBusMessage &reply);
    static std::optional<AtspiRef> ref(const QDBusMessage &reply);
    static std::optional<AtspiRef> refProperty(const QDBusMessage &reply);
    static std::optional<quint64> states(const QDBusMessage &reply);
    static QMap<QString, QString> attributes(const QDBusMessage &reply);
    static std::optional<QRect> rect(const QDBusMessage &reply);
    static std::optional<QVariant> value(const QDBusMessage &reply); // a property's or a plain reply's first value
    static bool hasState(quint64 states, int state) { return states & (quint64(1) << state); }

private:
    QDBusConnection m_bus;
    QString m_connectionName;
    bool m_connected = false;
    int m_timeoutMs;
    QHash<QString, qint64> m_pids; // unique connection names are never reused
};
