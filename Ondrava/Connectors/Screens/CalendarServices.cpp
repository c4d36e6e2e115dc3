/*
 * Forwards calls to the entries of the dependency struct. The function entries may be empty and
 * then give null, no action or no events; clock, selfPerson and windows are followed unchecked, so
 * they must be non-null and outlive this object.
 */
#include "CalendarServices.h"

#include <QDateTime>

CalendarServices::CalendarServices(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

QDateTime CalendarServices::now() const
{
    return m_deps.clock->now();
}

Day CalendarServices::today() const
{
    return m_deps.clock->today();
}

std::optional<qint64> CalendarServices::selfPersonId() const
{
    return m_deps.selfPerson->id();
}

Navigator *CalendarServices::navigator() const
{
    return m_deps.navigator ? m_deps.navigator() : nullptr;
}

SidebarNavigation *CalendarServices::sidebarNavigation() const
{
    return m_deps.sidebarNavigation ? m_deps.sidebarNavigation() : nullptr;
}

void CalendarServices::showMainWindow() const
{
    m_deps.windows->showMainWindow();
}

void CalendarServices::refreshHolidays() const
{
    if (m_deps.refreshHolidays)
        m_deps.refreshHolidays();
}

QCoro::Task<QList<SourceContext::Event>> CalendarServices::events(Day day, int days) const
{
    if (m_deps.events)
        return m_deps.events(day, days);
    // The lambda captures nothing, so its coroutine does not depend on the temporary closure.
    return []() -> QCoro::Task<QList<SourceContext::Event>> { co_return {}; }();
}
