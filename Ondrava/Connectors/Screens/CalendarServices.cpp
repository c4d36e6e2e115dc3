#include "CalendarServices.h"

#include <QDateTime>

CalendarServices::CalendarServices(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

Day CalendarServices::today() const
{
    return m_hooks.clock->today();
}

std::optional<qint64> CalendarServices::selfPersonId() const
{
    return m_hooks.selfPerson->id();
}

Navigator *CalendarServices::navigator() const
{
    return m_hooks.navigator ? m_hooks.navigator() : nullptr;
}

SidebarNavigation *CalendarServices::sidebarNavigation() const
{
    return m_hooks.sidebarNavigation ? m_hooks.sidebarNavigation() : nullptr;
}

void CalendarServices::showMainWindow() const
{
    m_hooks.windows->showMainWindow();
}

void CalendarServices::refreshHolidays() const
{
    if (m_hooks.refreshHolidays)
        m_hooks.refreshHolidays();
}

QCoro::Task<QList<SourceContext::Event>> CalendarServices::events(Day day, int days) const
{
    if (m_hooks.events)
        return m_hooks.events(day, days);
    return []() -> QCoro::Task<QList<SourceContext::Event>> { co_return {}; }();
}
