/*
 * Shows one circle's view of a record store to sync, with the circle being either the family or
 * the personal one. Reads and changes go through a RecordSyncBase that is lent this circle's
 * SyncState for the length of a call. People and documents are split record by record: a family
 * person and that person's documents belong to the family circle, and the personal circle keeps
 * only a marked shadow of them. Exports run in slices through ScopedReader, which fixes the family
 * scope first, lets the base's reader filter by it, then rebuilds each scoped record. Incoming
 * changes pass through apply, singly or between beginApplying and finishApplying.
 */
#include "ScopedSyncSource.h"

#include "DataStore.h"
#include "Document.h"
#include "FamilyRecords.h"
#include "MessageRecord.h"
#include "Person.h"
#include "SyncEntities.h"


namespace {

const QString &people = SyncEntities::people;
const QString &documents = SyncEntities::documents;
const QString scopeField = QStringLiteral("scope");
const QString relationField = QStringLiteral("relation");
// A mark in the personal circle's copy of a record. The family scope as its value says the record
// now lives in the family circle; null, written by scopedRecord, says it has come back.
const QString movedToField = QStringLiteral("movedTo");

const QStringList personalEntities{
    QStringLiteral("people"),       QStringLiteral("documents"),   QStringLiteral("memories"),
    QStringLiteral("reminders"),    QStringLiteral("expenses"),    QStringLiteral("moods"),
    QStringLiteral("health"),       QStringLiteral("meals"),       QStringLiteral("notes"),
    QStringLiteral("goals"),        QStringLiteral("goalSteps"),   QStringLiteral("plans"),
    QStringLiteral("planEntries"),  QStringLiteral("cards"),       QStringLiteral("profile"),
    QStringLiteral("conversations"), QStringLiteral("messages"),   QStringLiteral("assetVault"),
    QStringLiteral("assets"),       QStringLiteral("assetFields"), QStringLiteral("assetRelations"),
    SyncEntities::secrets,          SyncEntities::providerKeys,    SyncEntities::devices,
};
// People and documents are carried by both circles, so for them the entity name settles nothing
// and the circle is decided per record.
const QStringList familyEntities{SyncEntities::people, SyncEntities::documents, SyncEntities::family,
                                 SyncEntities::members, SyncEntities::familyDevices};

template <typename T>
Predicate uidIs(const QString &uid)
{
    return T::q(T::f_uid) == uid;
}

} // namespace

// Swaps the circle's state into the base until the loan goes out of scope. A null state, or one
// that is already in place, changes nothing, so a nested loan for the same circle does not restore
// too early: only the outer one has m_lent set.
ScopedSyncSource::StateLoan::StateLoan(RecordSyncBase &base, SyncState *state)
    : m_base(base)
    , m_previous(base.state())
{
    if (state && state != m_previous) {
        base.setState(state);
        m_lent = true;
    }
}

ScopedSyncSource::StateLoan::~StateLoan()
{
    if (m_lent)
        m_base.setState(m_previous);
}

ScopedSyncSource::ScopedSyncSource(Deps deps)
    : m_deps(std::move(deps))
{
}

const QSet<QString> &ScopedSyncSource::scopedEntities()
{
    static const QSet<QString> names{people, documents};
    return names;
}

const QSet<QString> &ScopedSyncSource::familyOnlyEntities()
{
    static const QSet<QString> names{SyncEntities::family, SyncEntities::members, SyncEntities::familyDevices};
    return names;
}

bool ScopedSyncSource::isMovedToFamily(const std::optional<SyncFields> &fields)
{
    if (!fields)
        return false;
    const auto it = fields->constFind(movedToField);
    return it != fields->cend() && it->stringValue() == Person::familyScope;
}

QStringList ScopedSyncSource::entities() const
{
    if (isFamily())
        return familyEntities;
    QStringList out;
    for (const auto &name : personalEntities)
        if (!familyOnlyEntities().contains(name))
            out << name;
    return out;
}

void ScopedSyncSource::save()
{
    // A failed save keeps the change pending in the store, which retries it.
    const bool saved = m_deps.store->save();
    // Inside a batch the outcome is not known until the batch ends, so finishApplying settles it
    // instead.
    if (!m_deps.store->context().inBatch())
        m_deps.base->settleApplied(saved);
}

// Decides for a document that has no owner, or whose owner is not in the store. The dedicated
// callback wins; failing that, a document the family circle has a shadow of is the family's. With
// neither callback set the document counts as personal.
bool ScopedSyncSource::ownerlessIsFamily(const QString &uid)
{
    if (m_deps.ownerlessInFamily)
        return m_deps.ownerlessInFamily(uid);
    return m_deps.familyShadow && m_deps.familyShadow(documents, uid).has_value();
}

// Collects the uids of all family people and documents in two passes, people first because a
// document is judged by its owner's row id. For example, if person 7 is family-scoped, a document
// owned by 7 is family; one owned by 9, with no person 9 stored, goes to ownerlessIsFamily. A
// failed read gives none rather than an empty scope, since an empty one would make every family
// record look personal.
std::optional<ScopedSyncSource::FamilyScope> ScopedSyncSource::familyScope()
{
    ModelContext &context = m_deps.store->context();
    // A few columns of every person and document, no records made: read at every capture.
    struct Owned
    {
        QString uid;
        std::optional<qint64> owner;
    };
    FamilyScope scope;
    QSet<qint64> familyIds, knownIds;
    QList<Owned> docs;
    const bool okPeople = context.visit<Person>({Person::f_id, Person::f_uid, Person::f_scope}, {},
                                                [&](const QVariantList &row) {
                                                    const qint64 id = row.at(0).toLongLong();
                                                    knownIds.insert(id);
                                                    if (row.at(2).toString() == Person::familyScope) {
                                                        familyIds.insert(id);
                                                        scope.people.insert(row.at(1).toString());
                                                    }
                                                });
    const bool okDocs = okPeople
        && context.visit<Document>({Document::f_uid, Document::f_personId}, {}, [&](const QVariantList &row) {
               const QVariant &owner = row.at(1);
               docs.append({row.at(0).toString(), owner.isValid() && !owner.isNull()
                                                      ? std::optional<qint64>(owner.toLongLong())
                                                      : std::nullopt});
           });
    if (!okPeople || !okDocs)
        return std::nullopt;
    // Judged after the visit has ended, so the ownerless callback does not run while rows are
    // being read.
    for (const auto &doc : std::as_const(docs)) {
        const bool family = doc.owner && knownIds.contains(*doc.owner) ? familyIds.contains(*doc.owner)
                                                                       : ownerlessIsFamily(doc.uid);
        if (family)
            scope.documents.insert(doc.uid);
    }
    return scope;
}

// The single-record form of familyScope, with the same owner rule; the two have to change
// together, or an export and a single lookup would disagree on a document. None means that the
// record is not stored or that its entity is not split between circles, which is different from
// false, a stored personal record.
std::optional<bool> ScopedSyncSource::isFamilyRecord(const QString &entity, const QString &uid)
{
    if (entity == people) {
        const auto person = m_deps.store->first<Person>(uidIs<Person>(uid));
        if (!person)
            return std::nullopt;
        return person->inFamily();
    }
    if (entity == documents) {
        const auto doc = m_deps.store->first<Document>(uidIs<Document>(uid));
        if (!doc)
            return std::nullopt;
        if (const auto owner = doc->personId())
            if (const auto person = m_deps.store->first<Person>(Person::q(Person::f_id) == *owner))
                return person->inFamily();
        return ownerlessIsFamily(uid);
    }
    return std::nullopt;
}

// True only for a stored document whose owner id leads to no person. A document that names no
// owner, or is not stored, gives false.
bool ScopedSyncSource::documentOwnerMissing(const QString &uid)
{
    const auto doc = m_deps.store->first<Document>(uidIs<Document>(uid));
    if (!doc || !doc->personId())
        return false;
    return !m_deps.store->first<Person>(Person::q(Person::f_id) == *doc->personId());
}

// What the personal circle shows for a record the family now holds: its last synced fields plus
// the mark, not the current ones, so edits made in the family do not reach the personal circle.
// Without a shadow the circle never had the record, and there is nothing to mark.
std::optional<SyncFields> ScopedSyncSource::movedShadow(const QString &entity, const QString &uid)
{
    auto record = m_deps.shadow(entity, uid);
    if (!record)
        return std::nullopt;
    if (!isMovedToFamily(record))
        record->insert(movedToField, SyncValue::string(Person::familyScope));
    return record;
}

void ScopedSyncSource::assignUids()
{
    m_deps.base->assignUids();
}

QFuture<SyncDataSource::SharedUids> ScopedSyncSource::sharedUids()
{
    return m_deps.base->sharedUids();
}

void ScopedSyncSource::assignUids(const SharedUids &shared)
{
    m_deps.base->assignUids(shared);
}

void ScopedSyncSource::assignUidsFor(const QHash<QString, QSet<QString>> &named)
{
    m_deps.base->assignUidsFor(named);
}

SyncLocalSnapshot ScopedSyncSource::snapshot()
{
    return ScopedReader(*this).readAll();
}

std::unique_ptr<SyncSnapshotReader> ScopedSyncSource::snapshotReader()
{
    return std::make_unique<ScopedReader>(*this);
}

// Order matters here: beforeExport may still change the store, so it runs before the scope is
// taken and before the inner reader exists. The scope then stays fixed for the whole read. The
// loan covers only the reader's creation, so next takes a new one for each slice.
void ScopedSyncSource::ScopedReader::makeInner()
{
    ScopedSyncSource &source = m_source;
    if (source.m_deps.beforeExport)
        source.m_deps.beforeExport();
    m_scope = source.familyScope();
    const QStringList names = source.entities();
    const QSet<QString> wanted(names.begin(), names.end());
    const bool family = source.isFamily();
    StateLoan loan(*source.m_deps.base, source.m_deps.state);
    m_inner = source.m_deps.base->limitedSnapshotReader(wanted, [this, family](const QString &entity, const QString &uid) {
        if (!scopedEntities().contains(entity))
            return true;
        // With no scope, scoped records are held back in both circles rather than risk showing one
        // in the wrong circle.
        if (!m_scope)
            return false;
        const bool member = entity == people ? m_scope->people.contains(uid) : m_scope->documents.contains(uid);
        return family ? member : !member;
    });
}

QCoro::Task<void> ScopedSyncSource::ScopedReader::prepare()
{
    if (m_inner)
        co_return;
    // The scope and the inner reader's watch start together, before the event loop runs.
    makeInner();
    co_await m_inner->prepare();
}

// Does one slice of work and returns true while another call is needed. Entities waiting for
// scoping go before further inner reading, so records already read do not pile up.
bool ScopedSyncSource::ScopedReader::next(std::chrono::milliseconds budget)
{
    ScopedSyncSource &source = m_source;
    // Its first slice in this one, so the scope and the reader's watch start together.
    if (!m_inner)
        makeInner();
    if (!m_scoping.empty()) {
        StateLoan loan(*source.m_deps.base, source.m_deps.state);
        scopeFor(budget);
        return true;
    }
    // The inner reader's last slice still hands over a part, which may queue more scoping, so this
    // returns true even then and a later call ends the read.
    if (!m_innerDone) {
        StateLoan loan(*source.m_deps.base, source.m_deps.state);
        // The circle's view of a large store is a slice of its own.
        m_innerDone = !m_inner->next(budget);
        absorb(m_inner->takeRead());
        return true;
    }
    // Scoped entities not read whole are left out, neither in the records nor complete.
    m_held = {};
    return false;
}

// Sorts a part from the inner reader. Unscoped records go straight to the result, while people and
// documents gather in m_held, possibly over several parts, until the inner reader reports the
// entity complete.
void ScopedSyncSource::ScopedReader::absorb(SyncLocalSnapshot part)
{
    const auto &scopedOnes = scopedEntities();
    for (auto it = part.records.begin(); it != part.records.end(); ++it) {
        SyncLocalSnapshot &into = scopedOnes.contains(it.key()) ? m_held : m_result;
        SyncRecords &records = into.records[it.key()];
        for (auto record = it->begin(); record != it->end(); ++record)
            records.insert(record.key(), std::move(record.value()));
    }
    for (const QString &entity : std::as_const(part.complete)) {
        if (!scopedOnes.contains(entity)) {
            m_result.complete.insert(entity);
            continue;
        }
        // Read whole: the circle's view of it is made in the next slices, as each record may
        // need its shadow read (thousands of people and documents).
        SyncRecords records = m_held.records.take(entity);
        if (!m_scope)
            continue; // without the scope nobody knows which records belong here
        Scoping scoping{entity, {}, std::move(records), {}, {}};
        scoping.uids = scoping.records.keys();
        // The filter kept family records out of the personal read, so their uids are queued
        // separately to be shown as moved. The family circle has no such marks to give.
        if (!m_source.isFamily()) {
            const QSet<QString> &members = entity == people ? m_scope->people : m_scope->documents;
            scoping.members = QStringList(members.begin(), members.end());
        }
        m_scoping.push_back(std::move(scoping));
    }
}

// Rebuilds queued entities until the budget is spent, the records that were read first and the
// moved ones after them. With a budget of zero, an entity of two records and one moved uid takes
// three slices, and the fourth publishes it.
void ScopedSyncSource::ScopedReader::scopeFor(std::chrono::milliseconds budget)
{
    const auto start = std::chrono::steady_clock::now();
    while (!m_scoping.empty()) {
        Scoping &at = m_scoping.front();
        while (!at.uids.isEmpty() || !at.members.isEmpty()) {
            if (!at.uids.isEmpty()) {
                const QString uid = at.uids.takeLast();
                at.rebuilt.insert(uid, m_source.scopedRecord(at.entity, uid, at.records.take(uid)));
            } else {
                const QString uid = at.members.takeLast();
                if (const auto marked = m_source.movedShadow(at.entity, uid))
                    at.rebuilt.insert(uid, *marked);
            }
            // At least one record a slice, whatever the budget; compared in milliseconds, as
            // the budget may be the largest there is.
            if (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) >= budget)
                return;
        }
        // Published only once both queues are empty, so an entity is not listed as complete while
        // some of its records are still to be rebuilt.
        m_result.records[at.entity].insert(at.rebuilt);
        m_result.complete.insert(at.entity);
        m_scoping.pop_front();
    }
}

// False until the first slice or prepare has made the inner reader, as nothing is being watched
// before that.
bool ScopedSyncSource::ScopedReader::changed() const
{
    return m_inner && m_inner->changed();
}

// Turns a record read from the base into what this circle sends. Scope is dropped because the
// circle itself implies it, and the family circle does not get a person's relation either.
SyncFields ScopedSyncSource::scopedRecord(const QString &entity, const QString &uid, SyncFields fields)
{
    fields.remove(scopeField);
    if (isFamily()) {
        if (entity == people)
            fields.remove(relationField);
        return fields;
    }
    const auto shadow = m_deps.shadow(entity, uid);
    if (!isMovedToFamily(shadow))
        return fields;
    // The record is personal here although this circle's shadow marks it as moved. If the family
    // circle still has a shadow of it, it was moved back, and the null mark announces that along
    // with its current fields.
    if (m_deps.familyShadow && m_deps.familyShadow(entity, uid)) {
        fields.insert(movedToField, SyncValue::null());
        return fields;
    }
    // With no family shadow to show a return, the circle's own shadow is passed on as it is, so
    // the record shows no difference from what was last synced.
    return *shadow;
}

bool ScopedSyncSource::logFolding() const
{
    return m_deps.store && m_deps.store->logFolding();
}

// The current fields of one record as this circle sees them, or none if the entity or the record
// is not the circle's. The family circle takes scoped and family-only entities; the personal one
// takes all but the family-only ones.
std::optional<SyncFields> ScopedSyncSource::fields(const QString &entity, const QString &uid)
{
    const bool scoped = scopedEntities().contains(entity);
    if (isFamily() ? (!scoped && !familyOnlyEntities().contains(entity)) : familyOnlyEntities().contains(entity))
        return std::nullopt;
    const auto baseFields = [&]() {
        StateLoan loan(*m_deps.base, m_deps.state);
        return m_deps.base->fields(entity, uid);
    };
    if (!scoped)
        return baseFields();
    const auto family = isFamilyRecord(entity, uid);
    if (!family)
        return std::nullopt;
    if (isFamily()) {
        if (!*family)
            return std::nullopt;
        auto out = baseFields();
        if (out) {
            out->remove(scopeField);
            if (entity == people)
                out->remove(relationField);
        }
        return out;
    }
    // A family record is still visible to the personal circle, but only as its marked shadow.
    if (*family)
        return movedShadow(entity, uid);
    if (const auto shadow = m_deps.shadow(entity, uid); isMovedToFamily(shadow))
        return shadow;
    auto out = baseFields();
    if (out)
        out->remove(scopeField);
    return out;
}

// Writes one incoming change to the store, or drops it if this circle has no say over the record.
// Entities that are not split go straight to the base; people and documents are checked against
// the circle that holds them now.
void ScopedSyncSource::apply(const SyncChange &change)
{
    const bool scoped = scopedEntities().contains(change.entity);
    if (isFamily() ? (!scoped && !familyOnlyEntities().contains(change.entity))
                   : familyOnlyEntities().contains(change.entity))
        return;
    StateLoan loan(*m_deps.base, m_deps.state);
    RecordSyncBase &base = *m_deps.base;
    if (change.kind == SyncChange::Kind::remove) {
        if (scoped) {
            const auto family = isFamilyRecord(change.entity, change.uid);
            // The family circle may not delete a personal record. A document whose owner is gone
            // is the exception: if its person was deleted just before it, the document can no
            // longer be recognised as family, and refusing would leave it behind.
            if (isFamily() && family && !*family
                && !(change.entity == documents && documentOwnerMissing(change.uid)))
                return;
            // The record has moved to the family, so a deletion in the personal circle must not
            // take it away there.
            if (!isFamily() && family && *family)
                return;
        }
        base.applyDelete(change.entity, change.uid);
        save();
        return;
    }
    if (!scoped) {
        base.applyUpsert(change.entity, change.uid, change.fields);
        save();
        return;
    }
    // Neither field is taken from the other device: scope is set by the circle a record arrives
    // through, and the mark belongs to the sync records, not to the store.
    SyncFields cleaned = change.fields;
    cleaned.remove(scopeField);
    cleaned.remove(movedToField);
    if (isFamily()) {
        // A relation arriving through the family circle is ignored, so the one stored on this
        // device stays.
        if (change.entity == people)
            cleaned.remove(relationField);
        base.applyUpsert(change.entity, change.uid, cleaned);
        save();
        if (change.entity == people) {
            // A person that arrives through the family circle is family-scoped here too.
            if (const auto person = m_deps.store->first<Person>(uidIs<Person>(change.uid));
                person && person->scope() != Person::familyScope) {
                person->setScope(Person::familyScope);
                save();
            }
        }
        return;
    }
    // The mark only tells that the record has left the personal circle. The stored record is left
    // alone, as its content is the family circle's to carry.
    if (change.fields.value(movedToField).stringValue() == Person::familyScope)
        return;
    const auto shadow = m_deps.shadow(change.entity, change.uid);
    if (isMovedToFamily(shadow))
        return;
    // A uid that is not stored yet counts as personal, so new records pass.
    if (isFamilyRecord(change.entity, change.uid).value_or(false))
        return;
    // Reached only when the shadow no longer carries the mark, so the shadow must be brought up to
    // date before apply is called; otherwise the check above stops a returning record.
    if (change.fields.contains(movedToField) && shadow) {
        // Back from the family circle: restored in full, not only what changed.
        SyncFields whole = *shadow;
        whole.remove(scopeField);
        whole.remove(movedToField);
        base.applyUpsert(change.entity, change.uid, whole);
    } else {
        base.applyUpsert(change.entity, change.uid, cleaned);
    }
    save();
}

bool ScopedSyncSource::beginApplying()
{
    return m_deps.store->context().beginBatch();
}

// A batch that was not kept settles as failed, whatever endBatch reports, so changes that were
// rolled back do not count as applied.
bool ScopedSyncSource::finishApplying(bool keep)
{
    const bool kept = m_deps.store->context().endBatch(keep);
    m_deps.base->settleApplied(keep && kept);
    return kept;
}

void ScopedSyncSource::resolvePendingRefs()
{
    StateLoan loan(*m_deps.base, m_deps.state);
    m_deps.base->resolvePendingRefs();
}

bool ScopedSyncSource::hasImage(const QString &name)
{
    return m_deps.base->hasImage(name);
}

std::optional<QByteArray> ScopedSyncSource::imageData(const QString &name)
{
    return m_deps.base->imageData(name);
}

std::optional<QString> ScopedSyncSource::storeImage(const QByteArray &bytes)
{
    return m_deps.base->storeImage(bytes);
}

// For the personal circle the whole store is cleared, family records included, and the images go
// only once the records are deleted. For the family circle only its own part is removed.
bool ScopedSyncSource::eraseAll()
{
    DataStore &store = *m_deps.store;
    if (!isFamily()) {
        const bool ok = store.deleteAllRecords();
        if (ok && m_deps.removeImages)
            m_deps.removeImages();
        return ok;
    }
    // The family circle's data only: its people, their documents, and the family's own
    // records. Personal records and shared images stay.
    const auto scope = familyScope();
    // Without a scope nothing is deleted, as family records could not be told from personal ones.
    if (!scope)
        return false;
    // Membership comes from the uids collected beforehand, so removing records here does not
    // change which others are picked.
    for (const auto &doc : store.all<Document>())
        if (scope->documents.contains(doc->uid()))
            store.context().remove(doc);
    for (const auto &person : store.all<Person>())
        if (scope->people.contains(person->uid()))
            store.context().remove(person);
    store.deleteAll<FamilyMeta>();
    store.deleteAll<FamilyMember>();
    store.deleteAll<FamilyDevice>();
    return store.save();
}

// An unreadable scope gives an empty set, just as a circle without pictures does.
QSet<QString> ScopedSyncSource::imageNames()
{
    const auto scope = familyScope();
    return scope ? imageNamesIn(*m_deps.store, *scope, isFamily()) : QSet<QString>();
}

QFuture<QSet<QString>> ScopedSyncSource::imageNamesOffThread()
{
    // The circle's documents are told apart here (the shadow answers for those without an
    // owner); the messages are read on a worker.
    const auto scope = familyScope();
    if (!scope)
        return QtFuture::makeReadyFuture(QSet<QString>());
    // The scope and the circle are copied into the task, which reads through the store it is
    // handed and touches nothing of this object from the worker.
    return m_deps.store->readOffThread(
        [scope = *scope, family = isFamily()](DataStore &reader) { return imageNamesIn(reader, scope, family); });
}

QSet<QString> ScopedSyncSource::imageNamesIn(DataStore &store, const FamilyScope &scope, bool family)
{
    // Only the lists that name a picture, read as values: every message of years of use made
    // into a record held the interface for a second after each pass, and as much memory.
    QStringList names;
    ModelContext &context = store.context();
    context.visit<Document>({Document::f_uid, Document::f_extraImages},
                            FetchDescriptor{Document::q(Document::f_extraImages) != QStringList(), {}, std::nullopt, 0},
                            [&](const QVariantList &row) {
                                // Keeps family documents for the family circle and all others for
                                // the personal one.
                                if (scope.documents.contains(row.value(0).toString()) == family)
                                    names << row.value(1).toStringList();
                            });
    // Messages belong to the personal circle alone, so their pictures are not counted for the
    // family.
    if (!family)
        context.visit<MessageRecord>({MessageRecord::f_extraImages},
                                     FetchDescriptor{MessageRecord::q(MessageRecord::f_extraImages) != QStringList(), {},
                                                     std::nullopt, 0},
                                     [&](const QVariantList &row) { names << row.value(0).toStringList(); });
    return imageHashes(names);
}

QFuture<void> ScopedSyncSource::prepareResolving()
{
    return m_deps.base->prepareResolving();
}

// Leaves the keys alone while key sync is off in the base.
void ScopedSyncSource::clearApiKeys()
{
    if (m_deps.base->keySyncEnabled())
        m_deps.base->clearApiKeys();
}

// Secrets and provider keys are not among the family's entities, so a family source does nothing
// here, nor in the other secret and key calls below that test isFamily.
void ScopedSyncSource::exportSecrets()
{
    if (isFamily())
        return;
    StateLoan loan(*m_deps.base, m_deps.state);
    m_deps.base->exportSecrets();
}

void ScopedSyncSource::setKeyExportHeld(bool held)
{
    if (!isFamily())
        m_deps.base->setKeyExportHeld(held);
}

void ScopedSyncSource::dropDeletedKeys()
{
    if (isFamily())
        return;
    StateLoan loan(*m_deps.base, m_deps.state);
    m_deps.base->dropDeletedKeys();
}

void ScopedSyncSource::importSecrets()
{
    if (isFamily())
        return;
    StateLoan loan(*m_deps.base, m_deps.state);
    m_deps.base->importSecrets();
}
