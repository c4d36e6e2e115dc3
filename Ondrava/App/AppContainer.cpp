#include "AppContainer.h"

AppContainer *AppContainer::current = nullptr;

AppContainer::AppContainer()
{
}

AppContainer::~AppContainer()
{
    if (current == this)
        current = nullptr;
}

QCoro::Task<void> AppContainer::start()
{
    co_return;
}

QCoro::Task<void> AppContainer::periodicRefresh()
{
    co_return;
}

void AppContainer::recordsChanged()
{
    m_recordsChanged();
}
