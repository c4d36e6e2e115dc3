#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class SyncEngine;

// Where the personal engine finds family sharing, which is made after it may be asked: made
// before both, handed to the personal engine, entered by the family side as it is made and left
// as it goes. While no family side is in, every family step is skipped.
class FamilyCircleLink
{
public:
    // What the personal engine asks of family sharing.
    class Side
    {
    public:
        // The end of every personal run, in this order; results and failures are ignored.
        // Follows the family secrets record of the personal circle; only while enabled here.
        virtual QCoro::Task<void> adoptSecrets(SyncEngine &personal) = 0;
        // Takes one of the user's devices, removed from the personal circle, out of the
        // family circle; throws when that failed (the id is tried again later).
        virtual QCoro::Task<void> removeOwnDevice(QString deviceId) = 0;
        virtual QCoro::Task<void> followPersonalRun() = 0;
        // The family circle's engine holds keys.
        virtual bool isEnabled() const = 0;
        // After a capture made with its flag.
        virtual void clearPendingLeave() = 0;
        // After a rename: the family circle's row of this device carries the new name.
        virtual QCoro::Task<void> refreshOwnDevice() = 0;
        // After this device took a new id.
        virtual QCoro::Task<void> changeDevice(QString newId) = 0;
        // Another device removed this one without wiping it: leave the family circle too.
        virtual QCoro::Task<void> followLeave(bool keepCopy) = 0;
        // Around the engine's own resets that erase records.
        virtual QCoro::Task<void> scheduleClear(bool wipe) = 0;
        virtual QCoro::Task<void> applyPendingClear() = 0;

    protected:
        ~Side() = default;
    };

    void enter(Side &side) { m_side = &side; }
    void leave(const Side &side)
    {
        if (m_side == &side)
            m_side = nullptr;
    }
    // None before the family side is made or after it went.
    Side *side() const { return m_side; }

private:
    Side *m_side = nullptr;
};
