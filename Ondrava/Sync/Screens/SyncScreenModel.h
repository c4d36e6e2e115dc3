#pragma once

#include "SyncScreens.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class SyncScreenEngine;

// The part every sync view model shares: its services, and `changed` whenever the engine or
// the account announce a change.
class SyncScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SyncScreens *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    using QObject::QObject;

    SyncScreens *services() const { return m_services; }
    void setServices(SyncScreens *services);

signals:
    void servicesChanged();
    void changed();

protected:
    SyncScreenEngine *engine() const;
    // Runs when the services arrive, before `changed`.
    virtual void servicesSet() {}

private:
    QPointer<SyncScreens> m_services;
};
