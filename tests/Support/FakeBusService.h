#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>

// A service a test offers on a bus connection of its own, as another process would: `object`
// answers at `path` and the connection owns the name `service` until the service is withdrawn
// or goes. The bus is the session bus, or the one at `busAddress`.
class FakeBusService
{
public:
    FakeBusService(QObject *object, const QString &service, const QString &path,
                   QDBusConnection::RegisterOptions options, const QString &busAddress = {})
        : FakeBusService(service, path, busAddress)
    {
        m_offered = m_connection.isConnected() && m_connection.registerObject(path, object, options)
                    && m_connection.registerService(service);
    }
    // The same for an object that reads every message itself.
    FakeBusService(QDBusVirtualObject *object, const QString &service, const QString &path,
                   const QString &busAddress = {})
        : FakeBusService(service, path, busAddress)
    {
        m_offered = m_connection.isConnected() && m_connection.registerVirtualObject(path, object)
                    && m_connection.registerService(service);
    }
    ~FakeBusService() { withdraw(); }
    FakeBusService(const FakeBusService &) = delete;
    FakeBusService &operator=(const FakeBusService &) = delete;

    // False when the bus was not there or the name or path was taken.
    bool isOffered() const { return m_offered; }
    // The service's own connection, to send its signals from.
    QDBusConnection connection() const { return m_connection; }

    void withdraw()
    {
        if (m_withdrawn)
            return;
        m_withdrawn = true;
        m_connection.unregisterService(m_service);
        m_connection.unregisterObject(m_path);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

private:
    FakeBusService(const QString &service, const QString &path, const QString &busAddress)
        : m_connectionName(QStringLiteral("fake-bus-service-%1").arg(++serial()))
        , m_connection(busAddress.isEmpty()
                           ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                           : QDBusConnection::connectToBus(busAddress, m_connectionName))
        , m_service(service)
        , m_path(path)
    {
    }

    static int &serial()
    {
        static int count = 0;
        return count;
    }

    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_service;
    QString m_path;
    bool m_offered = false;
    bool m_withdrawn = false;
};
