#include "PlanScreenServices.h"

#include "DataStore.h"
#include "Navigator.h"

#include <QDateTime>

PlanScreenServices::PlanScreenServices(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

Day PlanScreenServices::today() const
{
    return m_deps.clock->today();
}

std::optional<qint64> PlanScreenServices::selfPersonId() const
{
    return m_deps.selfPerson->id();
}

void PlanScreenServices::toast(const QString &text) const
{
    m_deps.toasts->show(text);
}

void PlanScreenServices::back() const
{
    if (m_deps.navigator)
        m_deps.navigator->back();
}

bool PlanScreenServices::switchTo(QPointer<PlanScreenServices> &current, PlanScreenServices *next, QObject *model,
                                  Day &today, std::function<void()> onSave)
{
    if (current == next)
        return false;
    if (current)
        disconnect(&current->store(), nullptr, model, nullptr);
    current = next;
    if (current) {
        today = current->today();
        connect(&current->store(), &DataStore::didSave, model, std::move(onSave));
    }
    return true;
}
