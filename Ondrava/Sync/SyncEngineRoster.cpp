/*
 * Turns the stored roster, peers and removal marks into the device list and flags the engine
 * publishes, and keeps this device's own roster entry current. Callers change the state first and
 * then call refreshState, which rereads it, compares with the cached members and signals
 * differences. Removals in progress are gathered from a stored id list and from the rekeyer's old
 * circles. Id lists are stored as comma-joined strings, an empty one as no value.
 */
#include "SyncEngine.h"

#include "AppDefaults.h"
#include "CircleRekey.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"
#include "TextCut.h"

#include <algorithm>

using namespace SyncEngineInternals;

void SyncEngine::refreshState()
{
    m_selfInfo = currentDeviceInfo();
    SyncState &state = *m_deps.state;
    QList<SyncPeer> peers;
    // A family circle lists its peers without this device and leaves the removal flags alone.
    if (m_deps.kind == CircleKind::family) {
        for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
            if (peer.id != m_device)
                peers << peer;
    } else {
        // A device whose removal is still running stays listed, marked as being removed.
        const QSet<QString> removing = removalsInProgress();
        // Only this copy is altered below; the stored entries stay marked as removed.
        QList<SyncDevice> roster = state.roster().value_or(QList<SyncDevice>{});
        for (auto &entry : roster)
            if (removing.contains(entry.device))
                entry.removed = false;
        peers = deviceList(roster, state.peers().value_or(QList<SyncPeer>{}), m_device);
        const QString removedBy = state.local(removedByKey).value.value_or(QString());
        const bool erased = !removedBy.isEmpty() && state.local(removalErasedKey).value.has_value();
        const bool cutOff = state.local(cutOffKey).value.has_value();
        if (removedBy != m_removedBy || erased != m_removalErased || removing != m_pendingRemovals
            || cutOff != m_cutOff) {
            // Set before the signal, so a slot that calls pendingRemovals or cutOff gets the new
            // values.
            m_removedBy = removedBy;
            m_removalErased = erased;
            m_pendingRemovals = removing;
            m_cutOff = cutOff;
            emit rosterStateChanged();
        }
    }
    if (peers != m_peers) {
        m_peers = peers;
        emit peersChanged();
    }
}

void SyncEngine::refreshOwnRosterEntry()
{
    if (m_deps.kind == CircleKind::family)
        return;
    SyncState &state = *m_deps.state;
    const auto existing = state.rosterEntry(m_device);
    // After a failed read the entry is left as it is, rather than rebuilt without its stored key
    // and date.
    if (!existing.ok)
        return;
    // A removed mark must survive, since removalRecordOfSelf decides by it.
    if (existing.value && existing.value->removed)
        return;
    const SyncDeviceInfo info = currentDeviceInfo();
    SyncDevice entry;
    entry.device = m_device;
    entry.name = info.name;
    entry.model = info.model;
    entry.platform = info.platform;
    entry.app = info.app;
    entry.pk = existing.value ? existing.value->pk : QString();
    // A key that could not be read or stored is not published; the stored one stays.
    if (m_deps.deviceKeys)
        if (const auto pk = m_deps.deviceKeys->publicKey())
            entry.pk = *pk;
    entry.addedAt = existing.value && existing.value->addedAt > 0 ? existing.value->addedAt : now();
    entry.removedBy = existing.value ? existing.value->removedBy : QString();
    // Written only on a difference, so the call in each round of performRemoval costs no write
    // when nothing changed.
    if (!existing.value || *existing.value != entry)
        state.setRoster(entry);
}

void SyncEngine::renameDevice(const QString &name)
{
    const QString trimmed = leadingCharacters(name.trimmed(), 40);
    if (m_deps.defaults)
        m_deps.defaults->setValue(QStringLiteral("sync.deviceName"), trimmed);
    refreshState();
    // Sent by hand because refreshState replaces m_selfInfo without comparing it.
    emit peersChanged();
    // The pointer is passed as a parameter, not captured: the closure is a temporary that dies at
    // the end of the statement, while parameters live on in the coroutine's frame.
    if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal)
        // Not awaited: the family row follows when the family circle is free.
        [](FamilyCircleLink::Side *family) -> QCoro::Task<void> {
            // Nobody awaits this task, so a failure ends here and the rename itself stands.
            try {
                co_await family->refreshOwnDevice();
            } catch (...) {
            }
        }(family);
    scheduleSync(500);
}

QString displayName(const SyncPeer &peer)
{
    if (!peer.info.name.isEmpty())
        return peer.info.name;
    // A nameless peer with id "a1b2c3d4" is shown with "A1B2".
    return SyncEngine::tr("设备 %1").arg(peer.id.left(4).toUpper());
}

bool SyncEngine::isSettled() const
{
    if (!m_keys)
        return false;
    return !m_rekeyer || m_rekeyer->isSettled();
}

bool SyncEngine::cutOff() const
{
    return m_cutOff;
}

QStringList SyncEngine::pendingRemovals() const
{
    QStringList ids(m_pendingRemovals.begin(), m_pendingRemovals.end());
    // A QSet has no stable order; sorting gives callers the same list each time.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Covers removals whose rotation won but is not yet confirmed. rotateForRemoval has already taken
// these off the pending list, so without this they would stop showing as in progress too early.
QSet<QString> SyncEngine::ownUnconfirmedRemovals()
{
    QSet<QString> out;
    // Not before the list is read off the GUI thread: the keyring may wait on an unlock prompt.
    if (!m_rekeyer || !m_rekeyer->oldCircles().isLoaded())
        return out;
    for (const auto &entry : m_rekeyer->oldCircles().all())
        if (entry.myH && entry.winH && *entry.myH == *entry.winH && !entry.confirmed && entry.myRemoved)
            out.insert(*entry.myRemoved);
    return out;
}

// With "a,b" pending, c unconfirmed and b to be redone, the result is a, b and c. Until the old
// circles are loaded only the stored list counts.
QSet<QString> SyncEngine::removalsInProgress()
{
    QSet<QString> out;
    if (m_deps.kind != CircleKind::personal || !m_rekeyer)
        return out;
    for (const auto &id : rosterList(pendingRemovalsKey))
        out.insert(id);
    out.unite(ownUnconfirmedRemovals());
    if (!m_rekeyer->oldCircles().isLoaded())
        return out;
    for (const auto &entry : m_rekeyer->oldCircles().all())
        if (entry.redo)
            out.insert(*entry.redo);
    return out;
}

// Forgets wipe wishes no removal can need any more. With "a,b" stored, nothing pending and an old
// circle whose redo is b, only b stays, because performRemoval would look it up again.
void SyncEngine::pruneRemoveWipe()
{
    if (m_deps.kind != CircleKind::personal || !m_rekeyer)
        return;
    QSet<QString> keep;
    for (const auto &id : rosterList(pendingRemovalsKey))
        keep.insert(id);
    for (const auto &entry : m_rekeyer->oldCircles().all()) {
        if (entry.myRemoved)
            keep.insert(*entry.myRemoved);
        if (entry.redo)
            keep.insert(*entry.redo);
    }
    QStringList kept;
    for (const auto &id : rosterList(removeWipeKey))
        if (keep.contains(id))
            kept << id;
    setRosterList(removeWipeKey, kept);
}

// Picks from the cached list the peers not registered, or listed in the roster without a key.
QList<SyncPeer> SyncEngine::unregisteredPeers() const
{
    QSet<QString> keyless;
    for (const auto &entry : m_deps.state->roster().value_or(QList<SyncDevice>{}))
        if (!entry.removed && entry.pk.isEmpty())
            keyless.insert(entry.device);
    QList<SyncPeer> out;
    for (const auto &peer : m_peers)
        if (!peer.registered || keyless.contains(peer.id))
            out << peer;
    return out;
}

// With the name gone, refreshState sees the change and signals it; the cut-off flag is not
// touched.
void SyncEngine::acknowledgeRemoval()
{
    m_deps.state->setLocal(removedByKey, std::nullopt);
    m_deps.state->setLocal(removalErasedKey, std::nullopt);
    refreshState();
}

QStringList SyncEngine::rosterList(const QString &key) const
{
    const auto stored = m_deps.state->local(key).value;
    if (!stored)
        return {};
    return stored->split(u',', Qt::SkipEmptyParts);
}

// Saving a, b, a stores "a,b". Ids must not contain a comma, since rosterList splits on it.
void SyncEngine::setRosterList(const QString &key, QStringList ids)
{
    ids.removeDuplicates();
    m_deps.state->setLocal(key, ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.join(u',')));
}
