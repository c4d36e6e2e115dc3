/*
 * Removes a device from the circle and handles the case where this device is the one removed. A
 * removal is first written to a stored pending list, then carried out under the engine's lock: the
 * roster entry is marked, local changes are pushed, the circle is pulled and its key rotated. The
 * pending entry is cleared only if that ends without an exception. On the removed side the keys
 * and bookkeeping go, and the data too if the record orders a wipe. Outcomes are kept in the
 * state's local values, from which refreshState rebuilds the flags.
 */
#include "SyncEngine.h"

#include "CircleRekey.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QPointer>

using namespace SyncEngineInternals;

// Every kind but the two tested gets the last message, so a new kind needs a branch of its own.
SyncRemovalError::SyncRemovalError(Kind kind)
    : SyncFailure(kind == Kind::cannotRemoveSelf ? SyncEngine::tr("不能移除本设备")
                  : kind == Kind::notEnabled     ? SyncEngine::tr("这台设备还没有开启同步")
                                                 : SyncEngine::tr("同步密钥正在更新，请稍后再试"))
    , m_kind(kind)
{
}

// Appending an id twice does no harm, since setRosterList drops duplicates. The wipe wish has its
// own list because performRemoval reads it later, possibly on another attempt.
void SyncEngine::markRemovalPending(const QString &device, bool wipe)
{
    setRosterList(pendingRemovalsKey, rosterList(pendingRemovalsKey) << device);
    if (wipe)
        setRosterList(removeWipeKey, rosterList(removeWipeKey) << device);
    if (familyEnabled())
        setRosterList(QStringLiteral("roster.familyRemovals"),
                      rosterList(QStringLiteral("roster.familyRemovals")) << device);
    refreshState();
    emit rosterStateChanged();
}

QCoro::Task<void> SyncEngine::removeDevice(QString device, bool wipe)
{
    if (device == m_device)
        throw SyncRemovalError(SyncRemovalError::Kind::cannotRemoveSelf);
    if (!m_keys || !m_rekeyer) {
        refreshState();
        throw SyncRemovalError(SyncRemovalError::Kind::notEnabled);
    }
    // Recorded before waiting for the lock, so the device shows as being removed at once and the
    // request outlasts a failed rotation.
    if (!rosterList(pendingRemovalsKey).contains(device))
        markRemovalPending(device, wipe);
    QPointer<SyncEngine> self(this);
    co_await m_lock.acquire();
    if (!self)
        co_return;
    // Kept instead of thrown, so that the lock is released and the state refreshed before the
    // caller sees it.
    std::exception_ptr failure;
    // The keys may have gone while this waited for the lock. A device no longer on the pending
    // list was dealt with meanwhile, which counts as success.
    if (!m_keys) {
        failure = std::make_exception_ptr(SyncRemovalError(SyncRemovalError::Kind::notEnabled));
    } else if (rosterList(pendingRemovalsKey).contains(device)) {
        try {
            co_await rotateForRemoval(device);
            m_removalErrors.remove(device);
            co_await m_rekeyer->drainOldCircles();
            pruneRemoveWipe();
        } catch (...) {
            failure = std::current_exception();
            m_removalErrors.insert(device, errorMessage(failure));
        }
    }
    m_lock.release();
    if (!failure) {
        co_await finishFamilyRemovals();
        if (!self)
            co_return;
    }
    refreshState();
    emit rosterStateChanged();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SyncEngine::rotateForRemoval(QString device)
{
    if (!rosterList(pendingRemovalsKey).contains(device))
        setRosterList(pendingRemovalsKey, rosterList(pendingRemovalsKey) << device);
    co_await performRemoval(device);
    // Read again after the await: markRemovalPending runs outside the lock and may have added
    // other devices. If performRemoval throws, this is not reached and the device stays pending.
    QStringList left = rosterList(pendingRemovalsKey);
    left.removeAll(device);
    setRosterList(pendingRemovalsKey, left);
}

// True when another key change that removed the same device led to the current circle. Say this
// device's change lost to one that made circle B and also removed X: with B current, the entry has
// winC B and winRemoved X, and no second rotation is needed.
bool SyncEngine::removalSettledByWinner(const QString &device)
{
    if (!m_keys || !m_rekeyer)
        return false;
    for (const auto &e : m_rekeyer->oldCircles().all())
        if (e.winC == m_keys->circleId && e.winRemoved == device)
            return true;
    return false;
}

// Stands in when the roster has no entry for the device, borrowing what the peer list knows; for
// an unknown id only the id and the time are filled in.
SyncDevice SyncEngine::placeholderDevice(const QString &device)
{
    SyncDevice entry;
    entry.device = device;
    for (const auto &peer : m_deps.state->peers().value_or(QList<SyncPeer>{})) {
        if (peer.id == device) {
            entry.name = peer.info.name;
            entry.model = peer.info.model;
            entry.platform = peer.info.platform;
            entry.app = peer.info.app;
            break;
        }
    }
    entry.addedAt = now();
    return entry;
}

QCoro::Task<void> SyncEngine::performRemoval(QString device)
{
    const bool wipe = rosterList(removeWipeKey).contains(device);
    // This device's own key change for the same removal already made the current circle, so a
    // repeated call has nothing left to do.
    if (m_keys)
        for (const auto &e : m_rekeyer->oldCircles().all())
            if (e.myRemoved == device && e.myC == m_keys->circleId)
                co_return;
    if (removalSettledByWinner(device) || !m_keys)
        co_return;
    SyncKeys start = *m_keys;
    // A round ends the removal if its rotation wins. A lost one starts over with the current keys,
    // unless the winner removed the device too; the counter goes 1, 2, and at 3 the loop gives up.
    for (int attempts = 0;;) {
        refreshOwnRosterEntry();
        const auto stored = m_deps.state->rosterEntry(device);
        SyncDevice entry = stored.value ? *stored.value : placeholderDevice(device);
        entry.removed = true;
        // A wipe once ordered sticks, even if this request did not ask for one.
        entry.wipe = entry.wipe || wipe;
        entry.removedBy = m_device;
        m_deps.state->setRoster(entry);
        // Its writes stop counting here and, from this device's word, everywhere.
        withdraw(device, entry.wipe);
        { auto capturing = captureLocalChangesInSteps(); co_await capturing; }
        co_await push(start);
        // The pull can follow another device's key change, so m_keys may afterwards name a
        // different circle than start, or be empty.
        co_await m_rekeyer->pull(start, true, 0);
        if (!m_keys)
            co_return;
        // Lost to another device's key change: made again in the circle it led to.
        if (m_keys->circleId == start.circleId) {
            const bool won = co_await m_rekeyer->rotate(device);
            if (won)
                co_return;
        }
        if (!m_keys)
            co_return;
        if (removalSettledByWinner(device) || ++attempts >= 3)
            co_return;
        start = *m_keys;
    }
}

std::optional<SyncDevice> SyncEngine::removalRecordOfSelf()
{
    if (m_joining)
        return std::nullopt;
    const auto entry = m_deps.state->rosterEntry(m_device);
    // An entry this device marked itself is not a removal by someone else.
    if (!entry.value || !entry.value->removed || entry.value->removedBy == m_device)
        return std::nullopt;
    // Only a device this one believes may send it away, let alone have it erase itself.
    if (m_trust->established() && !m_trust->find(entry.value->removedBy))
        return std::nullopt;
    return entry.value;
}

QCoro::Task<void> SyncEngine::applyRemovalOfSelf(SyncDevice record)
{
    // The remover's name is looked up before the bookkeeping is reset: roster first, then peers,
    // then a general wording.
    SyncState &state = *m_deps.state;
    QString name;
    if (const auto remover = state.rosterEntry(record.removedBy); remover.value)
        name = remover.value->name.trimmed();
    if (name.isEmpty())
        for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
            if (peer.id == record.removedBy) {
                name = peer.info.name.trimmed();
                break;
            }
    if (name.isEmpty())
        name = tr("另一台设备");
    installKeys(std::nullopt);
    QPointer<SyncEngine> self(this);
    if (record.wipe) {
        if (FamilyCircleLink::Side *family = familySide())
            co_await family->scheduleClear(false);
        if (!self)
            co_return;
        // The same flag applyBatchOps holds while it writes to the source.
        m_applying = true;
        m_deps.source->eraseAll();
        m_deps.source->clearApiKeys();
        m_applying = false;
        resetBookkeeping(false);
        if (FamilyCircleLink::Side *family = familySide())
            co_await family->applyPendingClear();
    } else {
        if (familyEnabled())
            co_await familySide()->followLeave(true);
        if (!self)
            co_return;
        resetBookkeeping(false);
    }
    if (!self)
        co_return;
    // The circle is gone for this device: nothing it left or meant to remove is owed any more,
    // and whom it believed there no longer matters.
    clearRosterKeys(true);
    m_trust->forget();
    state.setLocal(joinCheckKey, std::nullopt);
    // The name has its fallback by now; refreshState reports an erasure only together with a
    // non-empty name.
    state.setLocal(removedByKey, name);
    // An erasure is said with the device that ordered it: any listed device may order one, even
    // one that was itself about to be removed.
    state.setLocal(removalErasedKey, record.wipe ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
    refreshState();
    co_return;
}

// Used when no accepted removal record explains the exclusion. Nothing is erased from the source
// here, and the flag is stored before refreshState, which reads it back.
void SyncEngine::applyCutOff()
{
    installKeys(std::nullopt);
    resetBookkeeping(false);
    clearRosterKeys(false);
    m_trust->forget();
    m_deps.state->setLocal(joinCheckKey, std::nullopt);
    m_deps.state->setLocal(cutOffKey, QStringLiteral("1"));
    refreshState();
    emit rosterStateChanged();
}

QCoro::Task<void> SyncEngine::handleExclusion()
{
    if (const auto record = removalRecordOfSelf())
        co_await applyRemovalOfSelf(*record);
    else
        applyCutOff();
}
