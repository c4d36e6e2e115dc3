/*
 * Keeps the family circle's local state and offers it as properties that notify on change.
 * reload() reads the store, the local values and the marks, and hands each to a setter that emits
 * only if the visible value differs. Marks live in the family state database with a copy in the
 * app defaults, and are migrated from there before first use. The constructor builds the helper
 * parts, reloads and then enters the link; attachPersonal() comes later, because it needs the
 * personal engine. The queries read the store or the state's shadow and take no lock.
 */
#include "FamilySync.h"

#include "AppDefaults.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "Document.h"
#include "FamilyLocalKeys.h"
#include "FamilyMerges.h"
#include "FamilyMoves.h"
#include "FamilyRekey.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

using namespace FamilyLocalKeys;

namespace {

// Takes a new value for an observed field; whether it changed, so its signal goes out once.
template<typename T>
bool replaceValue(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Present in the family state once the marks have been copied from the app defaults; its value is
// not looked at.
const QString marksMigratedKey = QStringLiteral("family.sync.migrated");

// Serves both as the property row and as the snapshot setMembers() compares. A field left out of
// this map can change without membersChanged being emitted.
QVariantMap memberRow(const FamilyMember &member)
{
    return {{QStringLiteral("uid"), member.uid()},
            {QStringLiteral("personUid"), member.personUid().value_or(QString())},
            {QStringLiteral("name"), member.name()},
            {QStringLiteral("joinedAt"), member.joinedAt()}};
}

// Also the snapshot setDevices() compares, so a device field must be listed here for its change to
// be noticed.
QVariantMap deviceRow(const FamilyDevice &device)
{
    return {{QStringLiteral("uid"), device.uid()},         {QStringLiteral("memberUid"), device.memberUid()},
            {QStringLiteral("device"), device.device()},   {QStringLiteral("name"), device.name()},
            {QStringLiteral("platform"), device.platform()}, {QStringLiteral("pk"), device.pk()}};
}

} // namespace

// ---- marks ----------------------------------------------------------------------------------

QString FamilySync::markKey(Mark kind)
{
    // These strings are stored keys in both the state and the defaults. Changing one would orphan
    // marks already written on a device.
    switch (kind) {
    case Mark::pendingLeave:
        return QStringLiteral("family.sync.pendingLeave");
    case Mark::leftCircle:
        return QStringLiteral("family.sync.leftCircle");
    case Mark::removed:
        return QStringLiteral("family.sync.removed");
    case Mark::removedFrom:
        return QStringLiteral("family.sync.removedFrom");
    case Mark::pendingClear:
        return QStringLiteral("family.sync.pendingClear");
    case Mark::passedLeave:
        return QStringLiteral("family.sync.passedLeave");
    }
    return {};
}

void FamilySync::migrateMarks()
{
    // A closed state leaves the flag unset, so a later mark access tries the migration again.
    if (m_marksMigrated || !m_state->isOpen())
        return;
    const auto done = m_state->local(marksMigratedKey);
    if (!done.ok)
        return; // unreadable now: try again at the next mark
    // Here the read worked and found no marker, which is different from the failed read above:
    // only a true absence starts the copy.
    if (!done.value) {
        for (const Mark kind : {Mark::pendingLeave, Mark::leftCircle, Mark::removed, Mark::removedFrom,
                                Mark::pendingClear}) {
            const QString key = markKey(kind);
            if (m_defaults->contains(key))
                m_state->setLocal(key, m_defaults->string(key));
        }
        // The marker is written after the copies, so a run cut short before it starts over. If the
        // marker cannot be written, the next access copies again; setMark() keeps the defaults in
        // step, so the values copied are the current ones.
        if (!m_state->setLocal(marksMigratedKey, QStringLiteral("1")))
            return;
    }
    m_marksMigrated = true;
}

std::optional<QString> FamilySync::mark(Mark kind)
{
    migrateMarks();
    return m_state->local(markKey(kind)).value;
}

void FamilySync::setMark(Mark kind, const std::optional<QString> &value)
{
    migrateMarks();
    const QString key = markKey(kind);
    // Both places are updated, but mark() reads only the state; the defaults are what a repeated
    // migration would copy from. No value removes the key from the defaults.
    m_state->setLocal(key, value);
    if (value)
        m_defaults->setValue(key, *value);
    else
        m_defaults->remove(key);
}

// ---- binding host -------------------------------------------------------------------------

std::optional<QString> FamilySync::local(const QString &key)
{
    return m_local->get(key);
}

void FamilySync::setLocal(const QString &key, const std::optional<QString> &value)
{
    m_local->set(key, value);
}

bool FamilySync::isEnabled() const
{
    // No engine counts as not enabled.
    return m_engine && m_engine->isEnabled();
}

// ---- observable state ----------------------------------------------------------------------

QVariantList FamilySync::memberList() const
{
    QVariantList out;
    for (const auto &member : m_members)
        out << memberRow(*member);
    return out;
}

QVariantList FamilySync::deviceList() const
{
    QVariantList out;
    for (const auto &device : m_devices)
        out << deviceRow(*device);
    return out;
}

void FamilySync::setName(const QString &value)
{
    if (replaceValue(m_name, value))
        emit nameChanged();
}

void FamilySync::setMembers(QList<std::shared_ptr<FamilyMember>> value)
{
    // The records are live objects: compare what they hold, not the pointers.
    const QVariantList before = memberList();
    // The list is replaced even when the rows are equal, so the newly read record objects are the
    // ones held; only the signal depends on the comparison.
    m_members = std::move(value);
    if (memberList() != before)
        emit membersChanged();
}

void FamilySync::setDevices(QList<std::shared_ptr<FamilyDevice>> value)
{
    const QVariantList before = deviceList();
    m_devices = std::move(value);
    if (deviceList() != before)
        emit devicesChanged();
}

void FamilySync::setSelfMemberUid(const std::optional<QString> &value)
{
    if (replaceValue(m_selfMemberUid, value))
        emit selfMemberUidChanged();
}

void FamilySync::setSelfPersonId(const std::optional<qint64> &value)
{
    if (replaceValue(m_selfPersonId, value))
        emit selfPersonIdChanged();
}

void FamilySync::setRemoved(bool value)
{
    if (replaceValue(m_removed, value))
        emit removedChanged();
}

void FamilySync::setRemovedFrom(const QString &value)
{
    if (replaceValue(m_removedFrom, value))
        emit removedFromChanged();
}

void FamilySync::setSyncing(bool value)
{
    if (replaceValue(m_syncing, value))
        emit syncingChanged();
}

void FamilySync::setLastError(const std::optional<QString> &value)
{
    if (replaceValue(m_lastError, value))
        emit lastErrorChanged();
}

// ---- queries -------------------------------------------------------------------------------

std::shared_ptr<FamilyMember> FamilySync::member(const Person &person)
{
    // The user's own member is looked for in three places: the loaded value, the stored local
    // value, then this device's row in the store. An empty stored value counts as none and falls
    // through to the device row. If all three fail, no member is left out of the search below.
    std::optional<QString> own = m_selfMemberUid;
    if (!own) {
        if (const auto stored = m_local->get(memberKey); stored && !stored->isEmpty()) {
            own = stored;
        } else {
            const QString uid = FamilyDevice::uidOf(m_device);
            if (const auto device = m_store->first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == uid);
                device && !device->memberUid().isEmpty())
                own = device->memberUid();
        }
    }
    for (const auto &member : m_members) {
        if (own && member->uid() == *own)
            continue;
        if (member->personUid() && *member->personUid() == person.uid())
            return member;
    }
    return nullptr;
}

QList<std::shared_ptr<Person>> FamilySync::unclaimedPeople()
{
    // Reads members from the store and not from the loaded list, so a claim counts even before the
    // next reload(). The user's own member claims its person like the others.
    QSet<QString> claimed;
    for (const auto &member : m_store->all<FamilyMember>())
        if (const auto uid = member->personUid())
            claimed.insert(*uid);
    QList<std::shared_ptr<Person>> out;
    for (const auto &person : m_store->all<Person>(Person::q(Person::f_scope) == Person::familyScope))
        if (!claimed.contains(person->uid()))
            out << person;
    // People with the same name keep the order in which the store returned them.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a->name() < b->name(); });
    return out;
}

int FamilySync::ownDocumentsToShare()
{
    // Without a shadow map nothing counts as known, so every document without a person is counted.
    // With five such documents and two of them in the shadow, the result is 3.
    const SyncSnapshot *shadow = m_state->shadowMap();
    const SyncRecords known = shadow ? shadow->value(SyncEntities::documents) : SyncRecords();
    int count = 0;
    for (const auto &document : m_store->all<Document>())
        if (!document->personId() && !known.contains(document->uid()))
            ++count;
    return count;
}

bool FamilySync::familyKnows(const QString &uid) const
{
    return m_state->shadow(SyncEntities::documents, uid).value.has_value();
}

bool FamilySync::ownerlessInFamily(const QString &uid)
{
    // While a clear is pending the answer is no, even for a document the shadow still holds.
    return familyKnows(uid) && !mark(Mark::pendingClear);
}

// ---- construction and reload --------------------------------------------------------------

FamilySync::FamilySync(Deps deps, QObject *parent)
    : QObject(parent)
    , m_store(deps.store)
    , m_state(deps.state)
    , m_engine(deps.engine)
    , m_base(deps.base)
    , m_defaults(deps.defaults)
    , m_vault(std::move(deps.vault))
    , m_deviceKeys(std::move(deps.deviceKeys))
    , m_device(std::move(deps.device))
    , m_rotateDelay(std::move(deps.rotateDelay))
    , m_clock(std::move(deps.clock))
    , m_relayBase(std::move(deps.relayBase))
    , m_relayProblem(std::move(deps.relayProblem))
    , m_session(deps.session)
    , m_deviceInfo(std::move(deps.deviceInfo))
    , m_hooks(std::move(deps.hooks))
    , m_link(deps.link)
{
    // bounded(30001) draws 0 to 30000, so the delay has millisecond steps and includes both ends:
    // a draw of 12345 gives 12.345 seconds.
    if (!m_rotateDelay)
        m_rotateDelay = [] { return QRandomGenerator::global()->bounded(30001) / 1000.0; };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The order matters: the moves and the merges take a reference to the local values, and the
    // re-keyer takes one to its host. The header declares these members in the same order, so
    // destruction runs backwards and no part outlives what it refers to.
    m_local = std::make_unique<FamilyLocal>(*m_defaults, m_state);
    m_moves = std::make_unique<FamilyMoves>(*m_store, *m_local, [this](const QString &uid) { return familyKnows(uid); });
    m_merges = std::make_unique<FamilyMerges>(*m_store, *m_local);
    m_rekeyHost = makeFamilyRekeyHost(*this);
    // The closure below shares ownership of the device keys, so it does not depend on this object
    // to reach them.
    const std::shared_ptr<DeviceKeys> keys = m_deviceKeys;
    m_rekeyer = std::make_unique<CircleRekeyer>(
        *m_engine, std::make_unique<OldCircles>(m_vault, QStringLiteral("oldCircles"), m_clock),
        [keys] { return keys->privateKey(); }, m_clock, QByteArrayLiteral("ondrava/family-rekey"), *m_rekeyHost);
    connect(m_engine, &SyncEngine::isEnabledChanged, this, &FamilySync::isEnabledChanged);
    // Loaded before entering the link, so whoever finds this object through it sees filled state
    // and not the empty defaults.
    reload();
    if (m_link)
        m_link->enter(*this);
}

FamilySync::~FamilySync()
{
    if (m_link)
        m_link->leave(*this);
    // The secrets closure holds this object weakly; the engine hooks stop at a null pointer.
    if (m_base)
        m_base->setFamilySecrets({});
}

void FamilySync::reload()
{
    // The circle's own record gives the name; the locally kept name stands in while there is no
    // such record, and an empty string when both are missing.
    const auto metas = m_store->all<FamilyMeta>();
    if (!metas.isEmpty())
        setName(metas.first()->name());
    else
        setName(m_local->get(familyNameKey).value_or(QString()));

    // Ordered by joining time, with the uid deciding between equal times, so the list does not
    // depend on the order the store returns.
    auto members = m_store->all<FamilyMember>();
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        if (a->joinedAt() != b->joinedAt())
            return a->joinedAt() < b->joinedAt();
        return a->uid() < b->uid();
    });
    setMembers(std::move(members));
    auto devices = m_store->all<FamilyDevice>();
    std::stable_sort(devices.begin(), devices.end(), [](const auto &a, const auto &b) { return a->uid() < b->uid(); });
    // Each device is shown with the member the signed list binds it to, whatever its row says:
    // a copy of the row that is no record of the store.
    for (auto &device : devices)
        if (const QString member = memberOf(*device); member != device->memberUid())
            device = std::make_shared<FamilyDevice>(member, device->device(), device->name(), device->platform(),
                                                    device->pk());
    setDevices(std::move(devices));

    setSelfMemberUid(m_local->get(memberKey));
    setSelfPersonId(m_moves->selfPersonId());
    reloadMergeQuestions();
    // The presence of the mark is what counts here, not its text. mark() also runs the migration
    // if that is still due.
    setRemoved(mark(Mark::removed).has_value());
    setRemovedFrom(mark(Mark::removedFrom).value_or(QString()));
    setLastError(m_state->meta(QStringLiteral("lastError")).value);
}

void FamilySync::attachPersonal(SyncEngine *personal)
{
    // May be null again later: the personal engine is held by a QPointer, which clears itself when
    // the engine is destroyed.
    m_personal = personal;
    if (m_base) {
        // The record source can outlive this object, so the closure checks a weak pointer and
        // yields empty fields once the object is gone.
        const QPointer<FamilySync> self(this);
        m_base->setFamilySecrets({[self] { return self ? self->secretFields() : SyncFields(); }});
    }
    // A clear the end of an earlier run cut short is finished now, without the lock.
    finishPendingClear();
}

QCoro::Task<void> FamilySync::followPersonalRun()
{
    // sync() is a locked entry, so code already holding the family lock must not await this
    // method. The catch covers every exception type, so a failed family run cannot make the
    // personal run fail.
    try {
        auto step = sync();
        co_await step;
    } catch (...) {
        // Recorded in "lastError"; the personal run goes on.
    }
}

// ---- duplicate people ---------------------------------------------------------------------------

void FamilySync::reloadMergeQuestions()
{
    // Only reads back the questions already asked; looking for new duplicates is left to check().
    m_merges->reloadAsked();
}

void FamilySync::runMergeCheck()
{
    m_merges->check();
}

// Does the same as runMergeCheck(), but is reached through the binding host interface.
void FamilySync::checkMergeQuestions()
{
    m_merges->check();
}

void FamilySync::markStaleQuestionsRead()
{
    m_merges->dismissStale();
}
