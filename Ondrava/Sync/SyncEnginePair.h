#pragma once

class SyncEngine;

// The device's personal and family engines, which each need the other: a store write of either
// is the other's own, and the family circle follows the personal passes. Made before both; each
// engine enters itself as it is made, leaves as it goes, and asks here for the other.
class SyncEnginePair
{
public:
    void enter(SyncEngine &engine);
    void leave(const SyncEngine &engine);
    // The other circle's engine; none before it is made or after it went.
    SyncEngine *otherThan(const SyncEngine &engine) const;

private:
    SyncEngine *m_personal = nullptr;
    SyncEngine *m_family = nullptr;
};
