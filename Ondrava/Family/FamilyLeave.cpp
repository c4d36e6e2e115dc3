// Leaving the family, being removed from it, clearing its data, and keeping this user's own
// devices in step with the family circle.
#include "FamilySync.h"

#include "CircleRekey.h"
#include "DataStore.h"
#include "Document.h"
#include "FamilyError.h"
#include "FamilyLocal.h"
#include "FamilyLocalKeys.h"
#include "FamilyRecords.h"
#include "Person.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QPointer>
#include <QSet>

using namespace FamilyLocalKeys;

namespace {


QString leaveChoice(bool keepCopy)
{
    return keepCopy ? QStringLiteral("keep") : QStringLiteral("wipe");
}

bool hasShadow(SyncState *state, const QString &entity, const QString &uid)
{
    return state && state->shadow(entity, uid).value.has_value();
}

// The documents that go with the family's people: theirs, and those of no listed owner that
// came through the family circle.
QList<std::shared_ptr<Document>> familyDocuments(DataStore &store, SyncState *familyState,
                                                 const QSet<qint64> &familyIds)
{
    QSet<qint64> allIds;
    for (const auto &person : store.all<Person>())
        allIds.insert(person->id());
    QList<std::shared_ptr<Document>> documents;
    for (const auto &document : store.all<Document>()) {
        const auto owner = document->personId();
        const bool familyOwned = owner && familyIds.contains(*owner);
        const bool ownerMissing = !owner || !allIds.contains(*owner);
        if (familyOwned || (ownerMissing && hasShadow(familyState, SyncEntities::documents, document->uid())))
            documents << document;
    }
    return documents;
}

// The finished task of a locked body that runs straight through.
QCoro::Task<void> done()
{
    co_return;
}

// Sign-out: only this device's row leaves the circle, as far as the relay can be reached;
// the family goes from this device in any case.
QCoro::Task<void> leaveThisDeviceBody(FamilySync &family)
{
    SyncEngine &engine = family.engine();
    if (!engine.keys())
        co_return;
    bool pulled = true;
    try {
        { auto awaited = family.rekeyer()->pullCurrent(); co_await awaited; }
    } catch (...) {
        pulled = false;
    }
    if (pulled) {
        DataStore &store = family.store();
        if (const auto own = store.first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid)
                                                       == FamilyDevice::uidOf(family.device()))) {
            store.context().remove(own);
            store.save();
        }
        try {
            engine.captureLocalChanges();
            if (const auto keys = engine.keys())
                { auto awaited = engine.push(*keys); co_await awaited; }
        } catch (...) {
            // The family's members can remove this device later.
        }
    }
    // No leave mark: the user's other devices stay in the family.
    engine.installKeys(std::nullopt);
    family.releaseFamilyRecords();
    family.restampOutbox();
    family.local().reset();
    family.forgetOldCircles();
    family.setMark(FamilySync::Mark::leftCircle, std::nullopt);
    family.setMark(FamilySync::Mark::pendingLeave, std::nullopt);
}

} // namespace

// ---- clearing ------------------------------------------------------------------------------

void FamilySync::dropMembership(bool keepCopy)
{
    const auto keys = m_engine->keys();
    const std::optional<QString> circle = keys ? std::optional<QString>(keys->circleId) : std::nullopt;
    m_engine->installKeys(std::nullopt);
    if (circle)
        setMark(Mark::leftCircle, *circle);
    // Set before any record is touched: a clear cut short is finished at the next start.
    setMark(Mark::pendingClear, QStringLiteral("1"));
    if (keepCopy) {
        foldSelfPerson();
        nameOtherMembersPeople();
    }
    m_local->reset();
    forgetOldCircles();
    clearFamilyRecords(keepCopy);
    finishPendingClear();
}

QCoro::Task<void> FamilySync::scheduleClear(bool wipe)
{
    QPointer<FamilySync> self(this);
    auto running = m_lock.run<void>([this, wipe] {
        std::optional<QString> circle;
        if (const auto keys = m_engine->keys())
            circle = keys->circleId;
        else if (mark(Mark::pendingLeave))
            circle = mark(Mark::leftCircle);
        m_engine->installKeys(std::nullopt);
        setMark(Mark::pendingClear, QStringLiteral("1"));
        m_local->reset();
        forgetOldCircles();
        for (const Mark kind : {Mark::pendingLeave, Mark::leftCircle, Mark::removed, Mark::removedFrom})
            setMark(kind, std::nullopt);
        // The user's other devices learn through the secrets record that the data goes.
        if (wipe && circle) {
            setMark(Mark::pendingLeave, QStringLiteral("wipe"));
            setMark(Mark::leftCircle, *circle);
        }
        return done();
    });
    co_await running;
    if (self)
        reload();
}

QCoro::Task<void> FamilySync::applyPendingClear()
{
    QPointer<FamilySync> self(this);
    auto running = m_lock.run<void>([this] {
        finishPendingClear();
        return done();
    });
    co_await running;
    if (self)
        reload();
}

void FamilySync::finishPendingClear()
{
    if (!mark(Mark::pendingClear))
        return;
    // A family joined again meanwhile keeps its records.
    if (!m_engine->keys()) {
        for (const auto &person : m_store->all<Person>(Person::q(Person::f_scope) == Person::familyScope))
            person->setScope(Person::personalScope);
        deleteFamilyRows(false);
        m_store->save();
    }
    if (SyncEngine *personal = m_personal.data()) {
        try {
            personal->captureLocalChanges(false);
        } catch (...) {
        }
    }
    restampOutbox();
    setMark(Mark::pendingClear, std::nullopt);
}

void FamilySync::clearFamilyRecords(bool keepCopy)
{
    deleteFamilyRows(false);
    const auto people = m_store->all<Person>(Person::q(Person::f_scope) == Person::familyScope);
    if (keepCopy) {
        for (const auto &person : people)
            person->setScope(Person::personalScope);
    } else {
        QSet<qint64> familyIds;
        for (const auto &person : people)
            familyIds.insert(person->id());
        for (const auto &document : familyDocuments(*m_store, m_state, familyIds))
            m_store->context().remove(document);
        for (const auto &person : people)
            m_store->context().remove(person);
    }
    m_store->save();
}

void FamilySync::releaseFamilyRecords()
{
    deleteFamilyRows(false);
    SyncState *personalState = m_personal ? &m_personal->state() : nullptr;
    const auto people = m_store->all<Person>(Person::q(Person::f_scope) == Person::familyScope);
    QSet<qint64> familyIds;
    QSet<qint64> doomed;
    for (const auto &person : people) {
        familyIds.insert(person->id());
        if (!hasShadow(personalState, SyncEntities::people, person->uid()))
            doomed.insert(person->id());
    }
    for (const auto &document : familyDocuments(*m_store, m_state, familyIds)) {
        const auto owner = document->personId();
        // What the personal circle carries too stays on this device.
        if (hasShadow(personalState, SyncEntities::documents, document->uid())) {
            if (owner && doomed.contains(*owner))
                document->setPersonId(std::nullopt);
        } else {
            m_store->context().remove(document);
        }
    }
    for (const auto &person : people) {
        if (doomed.contains(person->id()))
            m_store->context().remove(person);
        else
            person->setScope(Person::personalScope);
    }
    m_store->save();
}

void FamilySync::nameOtherMembersPeople()
{
    const auto own = m_local->get(memberKey);
    const QString placeholder = QStringLiteral("我");
    bool renamed = false;
    for (const auto &member : m_store->all<FamilyMember>()) {
        const auto personUid = member->personUid();
        if (!personUid || (own && member->uid() == *own))
            continue;
        const auto person = m_store->first<Person>(Person::q(Person::f_uid) == *personUid);
        // "我" is that member's word for themselves; in this user's copy it would read as the user.
        if (!person || person->scope() != Person::familyScope || person->name().trimmed() != placeholder)
            continue;
        QString name = member->name().trimmed();
        if (name.isEmpty() || name == placeholder)
            name = person->realName().trimmed();
        if (name.isEmpty())
            name = QStringLiteral("家人");
        person->setName(name);
        renamed = true;
    }
    if (renamed)
        m_store->save();
}

void FamilySync::foldSelfPerson()
{
    const auto uid = m_local->get(QStringLiteral("selfPersonUid"));
    if (!uid)
        return;
    const auto person = m_store->first<Person>(Person::q(Person::f_uid) == *uid);
    if (!person)
        return;
    // The user's documents and plans go back to the user.
    for (const auto &document : m_store->all<Document>(Document::q(Document::f_personId) == person->id()))
        document->setPersonId(std::nullopt);
    m_store->repointPlans(person->id(), std::nullopt);
    m_store->context().remove(person);
    m_store->save();
}

void FamilySync::deleteFamilyRows(bool save)
{
    m_store->deleteAll<FamilyMeta>();
    m_store->deleteAll<FamilyMember>();
    m_store->deleteAll<FamilyDevice>();
    if (save)
        m_store->save();
}

// ---- leaving -------------------------------------------------------------------------------

QCoro::Task<void> FamilySync::leave(bool keepCopy)
{
    QPointer<FamilySync> self(this);
    { auto awaited = m_lock.run<void>([this, keepCopy] { return leaveStep(keepCopy); }); co_await awaited; }
    if (self)
        reload();
}

QCoro::Task<void> FamilySync::leaveStep(bool keepCopy)
{
    // A key change under way is seen first; an error here changes nothing.
    { auto awaited = m_rekeyer->pullCurrent(); co_await awaited; }
    const auto keys = m_engine->keys();
    if (!keys) {
        if (mark(Mark::pendingLeave))
            setMark(Mark::pendingLeave, leaveChoice(keepCopy));
        co_return;
    }
    const auto me = m_local->get(memberKey);
    if (!me) {
        dropMembership(keepCopy);
        setMark(Mark::pendingLeave, leaveChoice(keepCopy));
        co_return;
    }

    struct MemberRow
    {
        QString uid;
        std::optional<QString> personUid;
        QString name;
        QDateTime joinedAt;
    };
    struct DeviceRow
    {
        QString memberUid, device, name, platform, pk;
    };
    std::optional<MemberRow> memberCopy;
    if (const auto member = m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == *me))
        memberCopy = MemberRow{member->uid(), member->personUid(), member->name(), member->joinedAt()};
    QList<DeviceRow> deviceCopies;
    for (const auto &device : m_store->all<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_memberUid) == *me))
        deviceCopies << DeviceRow{device->memberUid(), device->device(), device->name(), device->platform(), device->pk()};

    deleteMemberRows(*me);
    const QList<SyncOp> queued = m_engine->captureLocalChanges();
    bool pushed = true;
    try {
        { auto awaited = m_engine->push(*keys); co_await awaited; }
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        pushed = false;
    }
    if (pushed) {
        dropMembership(keepCopy);
        setMark(Mark::pendingLeave, leaveChoice(keepCopy));
        co_return;
    }

    // Not sent: the rows come back and their deletions leave the outbox.
    QStringList ids;
    for (const auto &op : queued)
        if (!op.fields && (op.entity == SyncEntities::members || op.entity == SyncEntities::familyDevices))
            ids << op.id;
    if (!ids.isEmpty())
        m_state->removeFromOutbox(ids);
    if (memberCopy)
        m_store->context().insert(std::make_shared<FamilyMember>(memberCopy->uid, memberCopy->personUid,
                                                                 memberCopy->name, memberCopy->joinedAt));
    for (const auto &row : std::as_const(deviceCopies))
        m_store->context().insert(std::make_shared<FamilyDevice>(row.memberUid, row.device, row.name, row.platform, row.pk));
    m_store->save();
    try {
        m_engine->captureLocalChanges();
    } catch (...) {
    }
    throw FamilyError::leaveFailed();
}

QCoro::Task<void> FamilySync::leaveForAccount()
{
    { auto awaited = leave(true); co_await awaited; }
    setMark(Mark::pendingLeave, std::nullopt);
}

QCoro::Task<void> FamilySync::leaveThisDevice()
{
    QPointer<FamilySync> self(this);
    { auto awaited = m_lock.run<void>([this] { return leaveThisDeviceBody(*this); }); co_await awaited; }
    if (self)
        reload();
}

QCoro::Task<void> FamilySync::followLeave(bool keepCopy)
{
    QPointer<FamilySync> self(this);
    auto running = m_lock.run<void>([this, keepCopy] {
        dropMembership(keepCopy);
        return done();
    });
    co_await running;
    if (self)
        reload();
}

void FamilySync::markRemoved()
{
    QString name;
    if (const auto meta = m_store->all<FamilyMeta>(); !meta.isEmpty())
        name = meta.first()->name();
    else
        name = m_local->get(QStringLiteral("familyName")).value_or(QString());
    setMark(Mark::removed, QStringLiteral("1"));
    setMark(Mark::removedFrom, name);
    setMark(Mark::pendingLeave, QStringLiteral("keep"));
    setRemoved(true);
    setRemovedFrom(name);
    dropMembership(true);
}

void FamilySync::acknowledgeRemoval()
{
    setMark(Mark::removed, std::nullopt);
    setMark(Mark::removedFrom, std::nullopt);
    setRemoved(false);
    setRemovedFrom(QString());
}

// ---- this user's own devices ----------------------------------------------------------------

QCoro::Task<void> FamilySync::refreshOwnDevice()
{
    QPointer<FamilySync> self(this);
    auto running = m_lock.run<void>([this] {
        if (m_engine->isEnabled())
            if (const auto me = m_local->get(memberKey))
                writeOwnDevice(*me, true);
        return done();
    });
    co_await running;
    if (self)
        reload();
}

QCoro::Task<void> FamilySync::changeDevice(QString newDevice)
{
    QPointer<FamilySync> self(this);
    auto running = m_lock.run<void>([this, newDevice] {
        if (newDevice == m_device)
            return done();
        const QString old = m_device;
        setDevice(newDevice);
        // The family engine stamps and queues under the same id as the personal one.
        m_engine->changeDeviceId(newDevice);
        const auto me = m_local->get(memberKey);
        if (!m_engine->isEnabled() || !me
            || !m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == *me))
            return done();
        writeOwnDevice(*me, false);
        if (const auto stale = m_store->first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == FamilyDevice::uidOf(old)))
            m_store->context().remove(stale);
        m_store->save();
        return done();
    });
    co_await running;
    if (self)
        reload();
}

QCoro::Task<void> FamilySync::removeOwnDevice(QString device)
{
    if (device == m_device)
        throw FamilyError::cannotRemoveSelf();
    QPointer<FamilySync> self(this);
    { auto awaited = m_lock.run<void>([this, device] { return m_engine->isEnabled() ? rotateOutDevice(device) : done(); }); co_await awaited; }
    if (self)
        reload();
}
