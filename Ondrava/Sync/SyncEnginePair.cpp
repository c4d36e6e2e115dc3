/*
 * Keeps one unowned pointer per circle kind, through which each engine finds the other.
 */
#include "SyncEnginePair.h"

#include "SyncEngine.h"

void SyncEnginePair::enter(SyncEngine &engine)
{
    (engine.kind() == CircleKind::personal ? m_personal : m_family) = &engine;
}

void SyncEnginePair::leave(const SyncEngine &engine)
{
    SyncEngine *&slot = engine.kind() == CircleKind::personal ? m_personal : m_family;
    // An engine entered since in the same slot is left there.
    if (slot == &engine)
        slot = nullptr;
}

SyncEngine *SyncEnginePair::otherThan(const SyncEngine &engine) const
{
    return engine.kind() == CircleKind::personal ? m_family : m_personal;
}
