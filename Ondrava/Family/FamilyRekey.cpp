#include "FamilyRekey.h"

#include "DataStore.h"
#include "DeviceKeys.h"
#include "FamilyError.h"
#include "FamilyLocal.h"
#include "FamilyLocalKeys.h"
#include "FamilyRecords.h"
#include "FamilySync.h"
#include "RecordSyncSource.h"
#include "ScopedSyncSource.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QPointer>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>

using namespace FamilyLocalKeys;

namespace {

const QString provisionalKey = QStringLiteral("provisional");
const QString rotateAtKey = QStringLiteral("pendingRotateAt");

// The family's own records and people with documents, as this device holds them: the
// family engine's view of the store.
SyncLocalSnapshot familySnapshot(FamilySync &family)
{
    if (!family.base())
        return {};
    ScopedSyncSource::Deps config;
    config.base = family.base();
    config.kind = CircleKind::family;
    config.state = &family.state();
    SyncState *state = &family.state();
    config.shadow = [state](const QString &entity, const QString &uid) { return state->shadow(entity, uid).value; };
    config.familyShadow = config.shadow;
    config.store = &family.store();
    config.removeImages = [] {};
    ScopedSyncSource source(config);
    return source.snapshot();
}

// The next check of the secrets record offers the key again.
QCoro::Task<void> adoptQuietly(FamilySync &family, SyncKeys keys)
{
    try {
        { auto awaited = family.adoptOfferedKey(keys); co_await awaited; }
    } catch (...) {
    }
}

} // namespace

std::unique_ptr<FamilyRekeyHost> makeFamilyRekeyHost(FamilySync &family)
{
    return std::make_unique<FamilyRekeyHost>(family);
}

// ---- host ----------------------------------------------------------------------------

QList<QPair<QString, QString>> FamilyRekeyHost::recipients(const std::optional<QString> &excluding)
{
    m_family.bindMembersFromRows();
    const QSet<QString> dropped = m_family.devicesRemovedFromPersonal();
    QList<QPair<QString, QString>> out;
    for (const auto &record : m_family.store().all<FamilyDevice>()) {
        if (dropped.contains(record->device()))
            continue;
        // The key, and the member the device belongs to, come from the signed list, never from
        // the row anyone may write: a device bound to no member gets no key.
        const auto trusted = m_family.engine().trust().find(record->device());
        if (!trusted || trusted->removed || trusted->publicKey.isEmpty())
            continue;
        if (record->device() != m_family.device()
            && (trusted->member.isEmpty() || (excluding && trusted->member == *excluding)))
            continue;
        out << qMakePair(record->device(), trusted->publicKey);
    }
    return out;
}

std::unique_ptr<CircleRekeyWatch> FamilyRekeyHost::makeWatch()
{
    return std::make_unique<Watch>(m_family);
}

QCoro::Task<void> FamilyRekeyHost::wasExcluded(Rekey winner)
{
    const auto me = m_family.local().get(memberKey);
    // A re-key that only left out another member's device is not this user's removal.
    if (!me || (winner.removed && *winner.removed == *me))
        m_family.markRemoved();
    co_return;
}

QCoro::Task<void> FamilyRekeyHost::rotateForRemoval(QString member)
{
    { auto awaited = m_family.rotateOutMember(member); co_await awaited; }
}

void FamilyRekeyHost::clearPendingRotate()
{
    m_family.local().set(rotateAtKey, std::nullopt);
}

void FamilyRekeyHost::clearProvisional()
{
    m_family.local().set(provisionalKey, std::nullopt);
}

void FamilyRekeyHost::rekeyDidFinish()
{
    m_family.local().set(rotateAtKey, std::nullopt);
    m_family.local().set(provisionalKey, std::nullopt);
}

QCoro::Task<void> FamilyRekeyHost::announceSelf(SyncKeys)
{
    DataStore &store = m_family.store();
    SyncState &state = m_family.state();
    // Rows the new circle does not hold were never in it: they go without a deletion op.
    const SyncSnapshot *shadowMap = state.shadowMap();
    const auto inShadow = [shadowMap](const QString &entity, const QString &uid) {
        return shadowMap && shadowMap->value(entity).contains(uid);
    };
    for (const auto &member : store.all<FamilyMember>())
        if (!inShadow(SyncEntities::members, member->uid()))
            store.context().remove(member);
    for (const auto &device : store.all<FamilyDevice>())
        if (!inShadow(SyncEntities::familyDevices, device->uid()))
            store.context().remove(device);
    store.save();

    // The family's people and documents count as present in the new circle, so the next
    // capture does not send them all again.
    const SyncLocalSnapshot snapshot = familySnapshot(m_family);
    for (const auto &entity : {SyncEntities::people, SyncEntities::documents}) {
        const SyncRecords records = snapshot.records.value(entity);
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            if (!state.shadow(entity, it.key()).value)
                state.setShadow(entity, it.key(), *it);
    }

    const auto me = m_family.local().get(memberKey);
    if (!me)
        co_return;
    if (!store.first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == *me))
        co_return;
    if (store.first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == FamilyDevice::uidOf(m_family.device())))
        co_return;
    m_family.writeOwnDevice(*me, true);
}

bool FamilyRekeyHost::isProvisional() const
{
    return m_family.local().get(provisionalKey) == QStringLiteral("1");
}

void FamilyRekeyHost::throwBusy()
{
    throw FamilyError::keyUpdating();
}

// ---- watch ---------------------------------------------------------------------------

void FamilyRekeyHost::Watch::observe(const SyncOp &op)
{
    if (op.entity != SyncEntities::members || op.fields)
        return;
    std::optional<QString> by;
    // The deleting device's member from the signed list; for a device bound to none, its row,
    // read before the batch is merged (the row may go in the same batch).
    if (const QString bound = m_family.engine().memberOf(op.device); !bound.isEmpty()) {
        by = bound;
    } else if (const auto row = m_family.state().shadow(SyncEntities::familyDevices, FamilyDevice::uidOf(op.device)).value) {
        const SyncValue value = row->value(memberKey);
        if (value.kind() == SyncValue::Kind::string)
            by = value.text();
    }
    m_deletes << Delete{op.uid, by, op.device};
}

QCoro::Task<void> FamilyRekeyHost::Watch::finish()
{
    const auto me = m_family.local().get(memberKey);
    for (const auto &entry : std::as_const(m_deletes)) {
        if (me && entry.member == *me) {
            // Deleted by one of the user's own devices: the user left there, nothing here.
            if (!entry.by || *entry.by != *me)
                m_removed = true;
            continue;
        }
        // A member that deleted its own record left by itself: nobody rotated it out yet.
        if (entry.by && *entry.by == entry.member && m_family.engine().keys()) {
            // Its devices' word stops counting here, a key change of theirs above all.
            m_family.engine().withdraw(entry.device, false);
            for (const QString &device : m_family.devicesOf(entry.member))
                m_family.engine().withdraw(device, false);
            if (!m_family.local().pendingRotateAt())
                m_family.schedulePendingRotate();
        }
    }
    co_return;
}

QCoro::Task<void> FamilyRekeyHost::Watch::settle(std::optional<QString> circleId)
{
    if (!m_removed)
        co_return;
    const auto keys = m_family.engine().keys();
    // A re-key of the same pull that moved this device on outranks the deletion.
    if (keys && circleId && keys->circleId == *circleId)
        m_family.markRemoved();
}

// ---- FamilySync: rotation bookkeeping ---------------------------------------------------

void FamilySync::schedulePendingRotate()
{
    const double delay = rotateDelay();
    const qint64 at = now() + qint64(std::trunc(delay * 1000.0));
    m_local->set(rotateAtKey, QString::number(at));
    if (!(delay > 0))
        return;
    const auto wait = std::chrono::milliseconds(qint64(std::ceil(delay * 1000.0)));
    [](QPointer<FamilySync> self, std::chrono::milliseconds wait) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(wait);
        if (!self)
            co_return;
        try {
            { auto awaited = self->sync(); co_await awaited; }
        } catch (...) {
        }
    }(this, wait);
}

void FamilySync::forgetOldCircles()
{
    if (m_rekeyer)
        m_rekeyer->oldCircles().clear();
}

// ---- FamilySync: a key another own device moved to ----------------------------------------

QCoro::Task<void> FamilySync::adoptNewKey(SyncKeys keys)
{
    QPointer<FamilySync> self(this);
    { auto awaited = m_lock.run<void>([this, keys] { return adoptQuietly(*this, keys); }); co_await awaited; }
    if (self)
        reload();
}

QCoro::Task<void> FamilySync::adoptOfferedKey(SyncKeys offered)
{
    const QString k = offered.circleId;
    const auto current = [this] { return m_engine->keys(); };
    if (const auto cur = current(); cur && cur->circleId == k)
        co_return;
    OldCircles &old = m_rekeyer->oldCircles();
    if (old.find(k))
        co_return;
    { auto awaited = m_rekeyer->drainOldCircles(); co_await awaited; }
    auto cur = current();
    if (!cur || cur->circleId == k)
        co_return;
    { auto awaited = m_rekeyer->pull(*cur, true, 0); co_await awaited; }
    cur = current();
    // Reached through a re-key sealed for this device: settled, not provisional.
    if (!cur || cur->circleId == k)
        co_return;
    if (old.find(k))
        co_return;

    const QString c = cur->circleId;
    bool lost = false;
    if (const auto mine = old.find(c); mine && mine->winC && *mine->winC != c)
        lost = true;
    if (!lost) {
        for (const auto &entry : old.all()) {
            if (entry.myC && *entry.myC == c && entry.winC && *entry.winC != c) {
                lost = true;
                break;
            }
        }
    }
    if (!lost && m_local->get(provisionalKey) == QStringLiteral("1"))
        lost = true;
    if (!lost)
        co_return;

    { auto awaited = m_rekeyer->follow(offered, 0); co_await awaited; }
    cur = current();
    if (cur && cur->circleId == k)
        m_local->set(provisionalKey, QStringLiteral("1"));
}

// ---- FamilySync: removals with a new key ----------------------------------------------------

QCoro::Task<void> FamilySync::rotateOutMember(QString member)
{
    auto start = m_engine->keys();
    if (!start)
        co_return;
    bindMembersFromRows();
    for (int attempt = 0;; ++attempt) {
        // The member's devices stop counting before their rows go: whatever they write from
        // here, a key change above all, is nobody's word.
        for (const QString &device : devicesOf(member))
            m_engine->withdraw(device, false);
        deleteMemberRows(member);
        m_engine->captureLocalChanges();
        { auto awaited = m_engine->push(*start); co_await awaited; }
        { auto awaited = m_rekeyer->pull(*start, true, 0); co_await awaited; }
        const auto keys = m_engine->keys();
        if (!keys)
            co_return;
        if (keys->circleId == start->circleId) {
            // A named argument: GCC 12 destroys a converted temporary of a coroutine call twice.
            const std::optional<QString> removed = member;
            bool won = false;
            { auto awaited = m_rekeyer->rotate(removed); won = co_await awaited; }
            if (won || !m_engine->keys())
                co_return;
        }
        // Another device re-keyed meanwhile: the removal is redone in its circle unless it
        // already left the member out.
        if (!m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == member))
            co_return;
        if (attempt == 2)
            co_return;
        start = m_engine->keys();
        if (!start)
            co_return;
    }
}

QCoro::Task<void> FamilySync::rotateOutDevice(QString device)
{
    const QString recordUid = FamilyDevice::uidOf(device);
    auto start = m_engine->keys();
    if (!start)
        co_return;
    // Its word stops counting here, and the list leaves it out of the new key whatever its row says.
    m_engine->withdraw(device, false);
    for (int attempt = 0;; ++attempt) {
        bool moved = false;
        m_engine->captureLocalChanges();
        { auto awaited = m_engine->push(*start); co_await awaited; }
        { auto awaited = m_rekeyer->pull(*start, true, 0); co_await awaited; }
        auto keys = m_engine->keys();
        if (!keys || keys->circleId != start->circleId) {
            moved = true;
        } else {
            if (const auto record = m_store->first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == recordUid)) {
                m_store->context().remove(record);
                m_store->save();
            }
            m_engine->captureLocalChanges();
            { auto awaited = m_engine->push(*start); co_await awaited; }
            { auto awaited = m_rekeyer->pull(*start, true, 0); co_await awaited; }
            keys = m_engine->keys();
            if (!keys)
                co_return;
            if (keys->circleId != start->circleId) {
                moved = true;
            } else {
                const std::optional<QString> nobody;
                bool won = false;
                { auto awaited = m_rekeyer->rotate(nobody); won = co_await awaited; }
                if (won || !m_engine->keys())
                    co_return;
                moved = true;
            }
        }
        if (moved) {
            if (attempt == 2)
                co_return;
            start = m_engine->keys();
            if (!start)
                co_return;
        }
    }
}
