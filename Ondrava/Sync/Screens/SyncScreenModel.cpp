/*
 * Moves a view model's change forwarding from one set of services to the next, so that bindings on
 * `changed` follow the engine and the account now in use.
 */
#include "SyncScreenModel.h"

#include "SyncAccount.h"
#include "SyncScreenEngine.h"

void SyncScreenModel::setServices(SyncScreens *services)
{
    if (m_services == services)
        return;
    // The null arguments drop every connection from the old sender to this model, including those
    // a subclass may have made.
    if (m_services) {
        if (m_services->engine())
            disconnect(m_services->engine(), nullptr, this, nullptr);
        if (m_services->account())
            disconnect(m_services->account(), nullptr, this, nullptr);
    }
    m_services = services;
    if (services && services->engine())
        connect(services->engine(), &SyncScreenEngine::changed, this, &SyncScreenModel::changed);
    if (services && services->account())
        connect(services->account(), &SyncAccount::changed, this, &SyncScreenModel::changed);
    servicesSet();
    emit servicesChanged();
    emit changed();
}

SyncScreenEngine *SyncScreenModel::engine() const
{
    return m_services ? m_services->engine() : nullptr;
}
