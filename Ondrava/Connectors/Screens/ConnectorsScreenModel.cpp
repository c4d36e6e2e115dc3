/*
 * Takes a connector from switch to consent to running: toggle() with on only stores the id being
 * asked about, and decide() later consumes it and starts turnOn() as a coroutine. Connectors are
 * looked up by id on each call, so an unknown or empty id does nothing. Nothing here waits for a
 * coroutine's result.
 */
#include "ConnectorsScreenModel.h"

#include "Connectors.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>

ConnectorsScreenModel::ConnectorsScreenModel(Connectors *connectors, QObject *parent)
    : QObject(parent)
    , m_connectors(connectors)
{
    // A folder granted or moved while the user was away shows when the application is back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshStatus();
    });
}

QVariantList ConnectorsScreenModel::connectors() const
{
    return m_connectors ? m_connectors->connectorList() : QVariantList();
}

Connector *ConnectorsScreenModel::byId(const QString &id) const
{
    if (!m_connectors || id.isEmpty())
        return nullptr;
    for (Connector *connector : m_connectors->availableConnectors())
        if (connector->id() == id)
            return connector;
    return nullptr;
}

QObject *ConnectorsScreenModel::askingConnector() const
{
    return byId(m_asking);
}

void ConnectorsScreenModel::setAsking(const QString &id)
{
    if (m_asking == id)
        return;
    m_asking = id;
    emit askingChanged();
}

void ConnectorsScreenModel::toggle(const QString &id, bool on)
{
    Connector *connector = byId(id);
    if (!connector)
        return;
    if (on)
        setAsking(id);
    else
        connector->turnOff();
}

void ConnectorsScreenModel::decide(bool accept)
{
    // Looked up first, because setAsking({}) clears the id; the question is closed before turnOn()
    // starts, so either answer ends it.
    QPointer<Connector> connector = byId(m_asking);
    setAsking({});
    if (!accept || !connector)
        return;
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures would die with this temporary lambda even if turnOn() is still suspended.
    [](QPointer<Connector> connector) -> QCoro::Task<void> {
        if (connector)
            co_await connector->turnOn();
    }(connector);
}

void ConnectorsScreenModel::openPermission(const QString &id)
{
    QPointer<Connector> connector = byId(id);
    if (!connector)
        return;
    [](QPointer<Connector> connector) -> QCoro::Task<void> {
        if (connector)
            co_await connector->chooseFolder();
    }(connector);
}

void ConnectorsScreenModel::refreshStatus()
{
    if (m_connectors)
        m_connectors->refreshStatus();
}
