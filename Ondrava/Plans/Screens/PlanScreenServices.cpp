/*
 * Answers the screens' requests from the injected dependencies, falling back to the local calendar
 * day, to no self person and to the shared toaster when a hook is unset. Without a navigator,
 * going back does nothing.
 */
#include "PlanScreenServices.h"

#include "DataStore.h"
#include "Navigator.h"
#include "Toaster.h"

#include <QDateTime>

PlanScreenServices::PlanScreenServices(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

Day PlanScreenServices::today() const
{
    return m_deps.today ? m_deps.today() : Day::fromLocal(QDateTime::currentDateTime());
}

std::optional<qint64> PlanScreenServices::selfPersonId() const
{
    return m_deps.selfPersonId ? m_deps.selfPersonId() : std::nullopt;
}

void PlanScreenServices::toast(const QString &text) const
{
    if (m_deps.toast)
        m_deps.toast(text);
    else
        Toaster::shared()->show(text);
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
    // Must run before `current` changes, while the old store can still be reached. The null signal
    // and slot drop every connection from that store to the model, not just didSave.
    if (current)
        disconnect(&current->store(), nullptr, model, nullptr);
    current = next;
    if (current) {
        today = current->today();
        connect(&current->store(), &DataStore::didSave, model, std::move(onSave));
    }
    return true;
}
