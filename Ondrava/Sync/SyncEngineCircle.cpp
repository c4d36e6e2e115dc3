/*
 * Takes this device into, between and out of circles. Entering ends in enable(), which stores the
 * secret, has adoptCircle() reset the sync state around the new keys, and then runs a pass.
 * Leaving goes through resetLocal(), which both turnOff() and forgetCircle() use. A last update,
 * where one is sent, comes before the keys are dropped, and callers of sendLastUpdate() hold
 * m_lock around it. Deleting a circle also parks its secret in a separate store, so that
 * retryPendingDeletion() can ask again later.
 */
#include "SyncEngine.h"

#include "AssetCrypto.h"
#include "CircleRekey.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QPointer>

using namespace SyncEngineInternals;

namespace {

// A last update when turning off, joining or enabling is bounded.
constexpr std::chrono::milliseconds kLastUpdateLimit{5000};

} // namespace

// Drops the keys and sync state but leaves the stored secret alone; forgetCircle() and turnOff()
// remove that themselves before calling here.
void SyncEngine::resetLocal()
{
    m_debounce.stop();
    setKeys(std::nullopt);
    m_deps.state->wipe(false);
    setEnabled(false);
    setLastSync({});
    setLastError(QString());
    setPendingCount(0);
    clearRosterKeys(true);
    m_trust->forget();
    refreshState();
}

void SyncEngine::forgetCircle()
{
    if (m_deps.secrets)
        m_deps.secrets->save(std::nullopt);
    resetLocal();
}

// Does nothing for a family engine or before there is a rekeyer. With alsoPhrase false, the
// phraseStaleKey mark outlives the cleanup.
void SyncEngine::clearRosterKeys(bool alsoPhrase)
{
    if (m_deps.kind != CircleKind::personal || !m_rekeyer)
        return;
    m_rekeyer->oldCircles().clear();
    SyncState &state = *m_deps.state;
    state.deleteLocalPrefix(QStringLiteral("keyFp."));
    for (const auto &key : {cutOffKey, QStringLiteral("roster.familyRemovals"), pendingRemovalsKey, removeWipeKey})
        state.setLocal(key, std::nullopt);
    if (alsoPhrase)
        state.setLocal(phraseStaleKey, std::nullopt);
}

void SyncEngine::adoptCircle(const SyncKeys &keys)
{
    SyncState &state = *m_deps.state;
    clearRosterKeys(true);
    if (m_deps.kind == CircleKind::personal)
        m_deps.source->dropDeletedKeys();
    // The old merger's last stamp goes back into the state as hlc before the new merger is built
    // over it, so stamps made in the new circle can continue after the old ones.
    const QString stamp = m_merger->clock().last().description();
    state.wipe(false);
    state.setMeta(QStringLiteral("hlc"), stamp);
    // The previous merger is destroyed here: no reference to it or its clock may be held across
    // this call.
    m_merger = std::make_unique<SyncMerger>(state, m_device);
    state.setLocal(removedByKey, std::nullopt);
    state.setLocal(removalErasedKey, std::nullopt);
    state.setLocal(joinCheckKey, QStringLiteral("1"));
    setKeys(keys);
}

// True means the circle was adopted and syncNow() has returned; what that pass achieved is not
// looked at. Each false return comes before adoptCircle() and leaves an error text.
QCoro::Task<bool> SyncEngine::enable(std::optional<SyncKeys> keys, bool leavePrevious, std::optional<DeviceAnchor> anchor)
{
    if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal)
        family->clearPendingLeave();
    // A secret only locked away is never replaced by a new one.
    bool readable = false;
    if (m_deps.secrets && m_deps.secrets->blocks()) {
        m_keysPending = true;
        readable = co_await ensureKeys();
    } else if (m_deps.secrets) {
        readable = loadKeys();
    }
    // An engine with no secret store ends here too, as readable stays false; the code below can
    // therefore use m_deps.secrets without a null check.
    if (!readable) {
        setLastError(keyringUnavailableText());
        co_return false;
    }
    // Worked out after the stored keys were loaded and before keys is filled in below. It is true
    // only when a fresh secret is about to be made, and decides whether ownCircleKey is set.
    const bool begun = !keys && !m_keys;
    if (!keys) {
        if (m_keys)
            keys = m_keys;
        else
            keys = SyncKeys::fromSecret(randomBytes(32));
    }
    // The circle it is in already keeps whom it knows; a pairing adds the device that let it in.
    const bool sameCircle = m_keys && m_keys->circleId == keys->circleId && m_trust->established();
    // Nothing can be written without the key that signs it.
    if (!sameCircle && !selfTrust()) {
        setLastError(keyringUnavailableText());
        co_return false;
    }
    co_await m_lock.acquire();
    if (leavePrevious) {
        // Passing the target circle makes this a no-op when the device is entering the circle it
        // is already in, so no departure is recorded there.
        auto lastUpdate = sendLastUpdate(keys->circleId, kLastUpdateLimit);
        co_await lastUpdate;
    }
    bool saved = false;
    if (m_deps.secrets->blocks())
        saved = co_await saveSecret(keys->secret);
    else
        saved = m_deps.secrets->save(keys->secret);
    // Saving comes before adoptCircle(), so a refused save never ends in an adopted circle whose
    // secret is not in the store. The lock has to be released on this path as well.
    if (!saved) {
        m_lock.release();
        m_keyringUnavailable = true;
        setLastError(keyringUnavailableText());
        co_return false;
    }
    m_keyringUnavailable = false;
    adoptCircle(*keys);
    m_deps.state->setLocal(ownCircleKey, begun ? std::optional<QString>(keys->circleId) : std::nullopt);
    // Another circle starts its trust afresh from the anchor. In the same circle the known devices
    // stay and the anchor's device is added, unless it is this one.
    if (!sameCircle)
        beginTrust(anchor);
    else if (anchor && anchor->device != m_device)
        m_trust->admit(TrustedDevice{anchor->device, anchor->signingKey, {}, {}, false, false, {}, {}, {}, {}});
    setEnabled(true);
    setLastSync({});
    setLastError(QString());
    recountPending();
    refreshState();
    m_lock.release();
    co_await syncNow();
    co_return true;
}

QCoro::Task<bool> SyncEngine::join(SyncKeys keys, bool merge, std::optional<DeviceAnchor> anchor)
{
    if (!merge) {
        QPointer<SyncEngine> self(this);
        // The records go only once the new circle's secret can surely be kept: a locked
        // keyring would leave this device erased and outside every circle.
        QCoro::Task<bool> checking = keyringWorks();
        const bool works = co_await checking;
        if (!self)
            co_return false;
        if (!works) {
            setLastError(tr("系统钥匙串不可用，本机数据没有清除，也没有加入同步。解锁钥匙串后再试。"));
            co_return false;
        }
        if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal)
            co_await family->scheduleClear(false);
        m_debounce.stop();
        co_await m_lock.acquire();
        // Sent before the erase: a capture made after it would find the records missing from the
        // store and queue them as deletions for the old circle.
        auto lastUpdate = sendLastUpdate(keys.circleId, kLastUpdateLimit);
        co_await lastUpdate;
        forgetCircle();
        m_lock.release();
        const bool erased = m_deps.source->eraseAll();
        if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal)
            co_await family->applyPendingClear();
        if (!self)
            co_return false;
        // The old circle is already forgotten at this point. Stopping keeps records that survived
        // the erase from being carried into the new one.
        if (!erased) {
            setLastError(tr("本机数据没能全部清除，没有加入同步"));
            co_return false;
        }
    }
    // merge doubles as leavePrevious. When merging, the old circle has not been told yet and
    // enable() sends the last update; otherwise the branch above has already sent it.
    co_return co_await enable(keys, merge, anchor);
}

QCoro::Task<void> SyncEngine::turnOff(bool sendLast)
{
    m_debounce.stop();
    co_await m_lock.acquire();
    // A last update is best effort; turning off goes ahead.
    if (sendLast) {
        // Named: GCC 12 mishandles temporaries inside a co_await expression.
        auto lastUpdate = sendLastUpdate(std::nullopt, kLastUpdateLimit);
        co_await lastUpdate;
    }
    if (m_deps.secrets && m_deps.secrets->blocks())
        co_await saveSecret(std::nullopt);
    else if (m_deps.secrets)
        m_deps.secrets->save(std::nullopt);
    resetLocal();
    m_lock.release();
}

// Unlike turnOff(), this keeps the keys and the stored secret. False means the last update failed
// or was cut off; with no keys there is nothing to send, which counts as success.
QCoro::Task<bool> SyncEngine::flushBeforeLeaving(std::chrono::milliseconds within)
{
    if (!m_keys)
        co_return true;
    m_debounce.stop();
    co_await m_lock.acquire();
    auto lastUpdate = sendLastUpdate(std::nullopt, within);
    const bool sent = co_await lastUpdate;
    m_lock.release();
    co_return sent;
}

// With the run lock held: this device's departure and its last edits go to the circle it
// leaves, pictures excepted, within the limit.
QCoro::Task<bool> SyncEngine::sendLastUpdate(std::optional<QString> unlessCircle, std::chrono::milliseconds within)
{
    if (m_deps.kind == CircleKind::family || !m_keys)
        co_return true;
    if (unlessCircle && *unlessCircle == m_keys->circleId)
        co_return true;
    recordDeparture();
    QPointer<SyncEngine> self(this);
    try {
        auto capturing = captureLocalChangesInSteps(false);
        co_await capturing;
    } catch (...) {
        co_return false;
    }
    // Looked at again because sync may have been turned off while the capture was suspended. The
    // push then works on a copy, so it stays with this circle even if m_keys changes.
    if (!m_keys)
        co_return false;
    const SyncKeys keys = *m_keys;
    std::function<QCoro::Task<void>(CancelToken)> push = [self, keys](CancelToken cancel) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto relay = self->relayFor(keys);
        auto pushing = self->pushOutbox(*relay, keys, cancel);
        co_await pushing;
    };
    auto limited = withTimeLimit(std::move(push), within);
    const bool sent = co_await limited;
    co_return sent;
}

// The time limit is cooperative: the timer only cancels the token, and the operation has to notice
// and throw. With 5000 ms, work done after 3000 gives true, while work that throws on the
// cancelled token gives false, as does any other exception. The operation is held by value because
// a coroutine lambda reads its captures from the closure, which must live until the await ends.
QCoro::Task<bool> SyncEngine::withTimeLimit(std::function<QCoro::Task<void>(CancelToken)> operation,
                                            std::chrono::milliseconds within)
{
    CancelToken token;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &limit, [token] { token.cancel(); });
    limit.start(within);
    bool finished = true;
    try {
        auto running = operation(token);
        co_await running;
    } catch (...) {
        finished = false;
    }
    limit.stop();
    co_return finished;
}

void SyncEngine::recordDeparture()
{
    SyncState &state = *m_deps.state;
    // A device without a roster entry gets one first, since a departure can only be marked on an
    // existing entry. If there is still none, nothing is recorded.
    if (!state.rosterEntry(m_device).value)
        refreshOwnRosterEntry();
    auto entry = state.rosterEntry(m_device).value;
    if (!entry)
        return;
    entry->removed = true;
    entry->wipe = false;
    entry->removedBy = m_device; // a departure, not a removal
    state.setRoster(*entry);
}

// The circle is kept, in contrast to join(): the next capture finds the erased records missing and
// queues their deletions. The result covers the local erase only, not the sending.
QCoro::Task<bool> SyncEngine::eraseEverywhere()
{
    QPointer<SyncEngine> self(this);
    if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal)
        co_await family->scheduleClear(m_isEnabled);
    if (!self)
        co_return false;
    const bool erased = m_deps.source->eraseAll();
    if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal)
        co_await family->applyPendingClear();
    if (!self)
        co_return erased;
    // Sync stays on: the next pass sends the deletions to every device.
    scheduleSync(0);
    co_return erased;
}

// The device leaves the circle whether or not the relay agrees. If the relay call throws, the
// parked secret stays for a later retry; if it succeeds, the secret is cleared after turnOff().
QCoro::Task<bool> SyncEngine::deleteCircle()
{
    const std::shared_ptr<SyncSecretStore> pending = m_deps.pendingDeletion;
    if (!m_keys) {
        QCoro::Task<void> stopping = turnOff(false);
        co_await stopping;
        if (!pending)
            co_return true;
        QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(pending);
        const SyncSecretStore::Loaded loaded = co_await reading;
        // With no keys held, the answer depends on the parked secret: only a store that reports it
        // missing means no deletion is still owed. A secret that is found, or a store that cannot
        // be read, gives false.
        co_return loaded.status == SyncSecretStore::Status::missing;
    }
    const SyncKeys keys = *m_keys;
    QPointer<SyncEngine> self(this);
    // Kept before asking, so a failure (or a quit meanwhile) is retried at a later start.
    bool kept = false;
    if (pending) {
        QCoro::Task<bool> keeping = storeSecret(pending, keys.secret);
        kept = co_await keeping;
        if (!self)
            co_return false;
    }
    bool gone = false;
    try {
        auto relay = relayFor(keys);
        auto deleting = relay->deleteCircle();
        co_await deleting;
        gone = true;
    } catch (...) {
    }
    if (!self)
        co_return gone;
    // No last update is sent to a circle that is being deleted.
    QCoro::Task<void> stopping = turnOff(false);
    co_await stopping;
    if (gone && kept) {
        QCoro::Task<bool> clearing = storeSecret(pending, std::nullopt);
        co_await clearing;
    }
    co_return gone;
}

QCoro::Task<void> SyncEngine::retryPendingDeletion()
{
    if (!m_deps.pendingDeletion)
        co_return;
    // Asked at every start: never on the GUI thread, where an unlock prompt would hold the window.
    const std::shared_ptr<SyncSecretStore> pending = m_deps.pendingDeletion;
    QPointer<SyncEngine> self(this);
    QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(pending);
    const SyncSecretStore::Loaded loaded = co_await reading;
    // A store that could not be read is treated like an empty one for now; its content is left as
    // it is for the next start.
    if (!self || loaded.status != SyncSecretStore::Status::found)
        co_return;
    const auto keys = SyncKeys::fromSecret(loaded.secret);
    if (!keys)
        co_return;
    bool gone = false;
    try {
        auto relay = relayFor(*keys);
        QCoro::Task<void> deleting = relay->deleteCircle();
        co_await deleting;
        gone = true;
    } catch (...) {
    }
    // The parked secret is cleared only after the relay call succeeded. A failure is swallowed and
    // leaves it in place, so the next call tries again.
    if (gone) {
        QCoro::Task<bool> clearing = storeSecret(pending, std::nullopt);
        co_await clearing;
    }
}
