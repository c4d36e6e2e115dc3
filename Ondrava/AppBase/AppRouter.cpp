/*
 * Holds one waiting value per kind of request and signals when it changes. The setters compare
 * before they move the value in and emit after storing it, so a slot already reads the new state.
 */
#include "AppRouter.h"

void AppRouter::setPending(std::optional<Pending> value)
{
    const bool changed = value != m_pending;
    m_pending = std::move(value);
    if (changed)
        emit pendingChanged();
}

std::optional<AppRouter::Pending> AppRouter::takePending()
{
    auto taken = m_pending;
    setPending(std::nullopt);
    return taken;
}

void AppRouter::setLinking(std::optional<LinkRoute> value)
{
    const bool changed = value != m_linking;
    m_linking = std::move(value);
    if (changed)
        emit linkingChanged();
}

void AppRouter::setFamilyInvite(std::optional<FamilyInvite> value)
{
    // Equality looks at the id alone, so an invite with the same id but another name is stored
    // without a signal.
    const bool changed = value != m_familyInvite;
    m_familyInvite = std::move(value);
    if (changed)
        emit familyInviteChanged();
}

std::optional<AppRouter::FamilyInvite> AppRouter::takeFamilyInvite()
{
    std::optional<FamilyInvite> taken = std::move(m_familyInvite);
    m_familyInvite.reset();
    if (taken)
        emit familyInviteChanged();
    return taken;
}
