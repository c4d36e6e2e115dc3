#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Connector;
class Connectors;

// The connectors screen: every connector with its switch, the consent asked before one is
// switched on, and the access read again whenever the application becomes active.
class ConnectorsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ConnectorScreens")
    Q_PROPERTY(QVariantList connectors READ connectors CONSTANT)
    Q_PROPERTY(QString asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QObject *askingConnector READ askingConnector NOTIFY askingChanged)
public:
    explicit ConnectorsScreenModel(Connectors *connectors, QObject *parent = nullptr);

    QVariantList connectors() const;
    QString asking() const { return m_asking; }
    QObject *askingConnector() const;

    // On: opens the consent sheet (every time); off: switches the connector off.
    Q_INVOKABLE void toggle(const QString &id, bool on);
    // The consent sheet's answer; true switches the connector on.
    Q_INVOKABLE void decide(bool accept);
    // The permission row: asks for the connector's folder again.
    Q_INVOKABLE void openPermission(const QString &id);
    Q_INVOKABLE void refreshStatus();

signals:
    void askingChanged();

private:
    Connector *byId(const QString &id) const;
    void setAsking(const QString &id);

    QPointer<Connectors> m_connectors;
    QString m_asking;
};
