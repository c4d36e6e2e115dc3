/*
 * Turns local snapshots into stamped ops and folds remote ops in, field by field, against a shadow
 * of each record kept in the state. A capture goes from readable through compare to commit, where
 * writeInside stamps, updates and queues inside one transaction; apply runs applyInside in a
 * transaction of its own. Both directions move one clock, shared between mergers behind a mutex
 * and stored under "hlc". m_rosterFixups and m_error hold the outcome of recent calls, so they
 * have to be read before the next call resets them.
 */
#include "SyncMerger.h"

#include "ShadowDigest.h"
#include "SyncDevice.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const QString hlcKey = QStringLiteral("hlc");

// Tries "createdAt" before "at" and passes over a name whose value gives no integer. Without
// either the key is 0, which sorts the record ahead of those with a positive time.
qint64 creationKey(const SyncFields &fields)
{
    for (const auto &name : {QStringLiteral("createdAt"), QStringLiteral("at")}) {
        const auto it = fields.constFind(name);
        if (it != fields.cend())
            if (const auto value = it->intValue())
                return *value;
    }
    return 0;
}

SyncFields finiteFields(const SyncFields &fields)
{
    SyncFields out = fields;
    for (auto it = out.begin(); it != out.end(); ++it)
        if (it->hasNonFinite())
            *it = it->finiteOnly();
    return out;
}

// Asked before finiteFields, so that a new record is rebuilt only when it holds such a number.
bool hasNonFinite(const SyncFields &fields)
{
    for (const auto &value : fields)
        if (value.hasNonFinite())
            return true;
    return false;
}

} // namespace

// The clock resumes from the stamp stored by the last run, so new stamps go on after the old ones.
// The state is held by reference and must outlive the merger.
SyncMerger::SyncMerger(SyncState &state, const QString &device, HLCClock::WallClock wallClock)
    : m_state(state)
    , m_clock(std::make_shared<SharedClock>(HLCClock(state.meta(hlcKey).value, device, std::move(wallClock))))
    , m_device(device)
{
}

// Only the clock is shared and locked. State, error text and fixups belong to each merger and have
// no lock of their own.
SyncMerger::SyncMerger(SyncState &state, const SyncMerger &sharing)
    : m_state(state)
    , m_clock(sharing.m_clock)
    , m_device(sharing.m_device)
{
}

// A copy taken under the lock: another merger may tick the shared clock right after.
HLCClock SyncMerger::clock() const
{
    const std::lock_guard held(m_clock->lock);
    return m_clock->clock;
}

// Returns false so that a caller can record the reason and leave in one statement. An empty reason
// takes the state's own error text.
bool SyncMerger::fail(const QString &why)
{
    m_error = why.isEmpty() ? m_state.errorString() : why;
    return false;
}

// The lock covers the tick but not the database write. Two mergers may therefore store in the
// opposite order to their ticks, which is why the stored text is raised and not simply set.
std::optional<QString> SyncMerger::stamp()
{
    QString text;
    {
        const std::lock_guard held(m_clock->lock);
        text = m_clock->clock.tick();
    }
    // Another connection may have stored a later stamp already.
    if (!m_state.raiseMeta(hlcKey, text))
        return std::nullopt;
    return text;
}

// What a delete leaves of a record: the fields written after it. With a delete at stamp 5, a field
// at 3 or 5 goes and one at 7 stays. A field without a clock compares as the empty text and goes
// too.
SyncFields SyncMerger::survivingFields(const SyncFields &shadow, const QHash<QString, QString> &clocks,
                                       const SyncOp &op)
{
    SyncFields out;
    for (auto it = shadow.begin(); it != shadow.end(); ++it)
        if (clocks.value(it.key()) > op.hlc)
            out.insert(it.key(), it.value());
    return out;
}

SyncRead<std::optional<SyncChange>> SyncMerger::apply(const SyncOp &op)
{
    std::optional<SyncChange> change;
    bool ok = true;
    // Kept because a rollback of the database does not touch the clock in memory.
    const HLCClock before = clock();
    const bool committed = m_state.transaction([&] {
        change = applyInside(op, &ok);
        return ok;
    });
    if (!committed) {
        // Nothing of the op was kept, so neither is its effect on the clock, unless a stamp
        // was issued from it since.
        {
            const std::lock_guard held(m_clock->lock);
            const auto remote = parseHLC(op.hlc);
            // The clock is rewound only while its last stamp still has the op's time and counter
            // under the local device. Once another stamp has been issued they differ, and
            // rewinding would let that stamp be given out twice.
            if (remote && m_clock->clock.last() == HLC{remote->ms, remote->counter, m_clock->clock.device()})
                m_clock->clock = before;
        }
        fail(QString());
        return {};
    }
    return {true, change};
}

// Returning nothing has two meanings. With `ok` still true the op had no effect but its seen mark
// is committed; through failed() the whole transaction is rolled back, the mark included.
std::optional<SyncChange> SyncMerger::applyInside(const SyncOp &op, bool *ok)
{
    const auto failed = [&] {
        *ok = false;
        return std::nullopt;
    };
    const auto seen = m_state.hasSeenOp(op.id);
    if (!seen)
        return failed();
    if (*seen)
        return std::nullopt;
    // Marked before the op is judged, so an op that loses or is refused below is not weighed again
    // when it arrives a second time.
    if (!m_state.markOpSeen(op.id))
        return failed();
    // The clock learns the remote stamp even if the op is then ignored, so that later local stamps
    // sort after what this device has seen. A stamp that does not parse leaves the clock alone.
    if (const auto remote = parseHLC(op.hlc)) {
        QString text;
        {
            const std::lock_guard held(m_clock->lock);
            m_clock->clock.receive(*remote);
            text = m_clock->clock.last().description();
        }
        if (!m_state.raiseMeta(hlcKey, text))
            return failed();
    }
    if (!m_state.markDeviceSeen(op.device))
        return failed();
    const auto clocks = m_state.clocks(op.entity, op.uid);
    const auto tomb = m_state.tomb(op.entity, op.uid);
    if (!clocks || !tomb.ok)
        return failed();

    // Roster records are not deleted by ops: such an op is consumed without effect. The field
    // checks that follow, which dereference op.fields, rely on deletes having left here.
    if (op.entity == SyncEntities::devices) {
        if (op.isDelete())
            return std::nullopt;
        const auto device = op.fields->constFind(QStringLiteral("device"));
        // An op that names its device must carry the uid derived from that name. One without the
        // "device" field passes, so a partial update still folds in.
        if (!op.fields->isEmpty() && device != op.fields->cend()) {
            const auto text = device->stringValue();
            if (!text || text->isEmpty() || SyncEntities::deviceUid(*text) != op.uid)
                return std::nullopt;
        }
    }

    // A tie goes to the delete: a tomb at stamp 5 blocks ops at 3 and 5 and lets 7 through.
    const bool tombBlocks = tomb.value && *tomb.value >= op.hlc;
    const auto shadow = m_state.shadow(op.entity, op.uid);
    if (!shadow.ok)
        return failed();

    if (op.isDelete()) {
        if (tombBlocks)
            return std::nullopt;
        // Set even when no shadow exists, so that an older upsert arriving after its delete does
        // not bring the record back.
        if (!m_state.setTomb(op.entity, op.uid, op.hlc))
            return failed();
        if (!shadow.value)
            return std::nullopt;
        // Fields edited later than the delete keep the record alive with just those fields; with
        // none left the record goes as a whole.
        SyncFields surviving = survivingFields(*shadow.value, *clocks, op);
        if (surviving.isEmpty()) {
            if (!m_state.setShadow(op.entity, op.uid, std::nullopt))
                return failed();
            return SyncChange::remove(op.entity, op.uid);
        }
        if (!m_state.setShadow(op.entity, op.uid, surviving))
            return failed();
        // A text the shadow keeps as a digest is the one the record holds: it stays as it is.
        surviving.removeIf([](const auto &field) { return ShadowDigest::isDigest(field.value()); });
        // The shadow was stored before the digests were taken out, so it can hold fields that this
        // change does not list.
        return SyncChange::upsert(op.entity, op.uid, std::move(surviving), false);
    }

    // Nothing clears the tomb when a later upsert passes it: it goes on blocking older ops that
    // arrive afterwards.
    if (tombBlocks)
        return std::nullopt;
    SyncFields accepted;
    const bool roster = op.entity == SyncEntities::devices;
    for (auto it = op.fields->begin(); it != op.fields->end(); ++it) {
        const QString &name = it.key();
        // A non-finite number cannot rest in the shadow: it arrives as no value.
        const SyncValue value = it.value().finiteOnly();
        // For sticky roster fields true beats false whatever the stamps say. The rule needs a
        // stored value; otherwise the ordinary stamp comparison below decides.
        if (roster && shadow.value && stickyDeviceFields().contains(name) && shadow.value->contains(name)) {
            const bool storedTrue = shadow.value->value(name).isTruthy();
            const bool incomingTrue = value.isTruthy();
            // Both sides say true, so only the clock may change, and only backwards: stored 7 and
            // incoming 4 gives 4, incoming 9 leaves 7. removedAt reads such a clock as the time
            // since when.
            if (storedTrue && incomingTrue) {
                const auto clock = clocks->constFind(name);
                if (clock != clocks->cend() && op.hlc < *clock && !m_state.setClock(op.entity, op.uid, name, op.hlc))
                    return failed();
                continue;
            }
            // An incoming false cannot clear a stored true, even with a later stamp.
            if (storedTrue)
                continue;
            // A true is taken over a stored false even when its stamp is older than the field's
            // clock.
            if (incomingTrue) {
                accepted.insert(name, value);
                continue;
            }
        }
        // Last writer wins for each field. With clocks title 3 and body 8, an op at 5 carrying
        // both changes the title alone. A field without a clock reads as the empty text and loses
        // to the op; an equal stamp changes nothing.
        const QString h = clocks->value(name);
        if (h != op.hlc && h < op.hlc)
            accepted.insert(name, value);
    }
    if (accepted.isEmpty())
        return std::nullopt;
    // Starts from the old shadow, so fields the op does not name, or lost, stay as they were.
    SyncFields merged = shadow.value.value_or(SyncFields());
    for (auto it = accepted.begin(); it != accepted.end(); ++it)
        merged.insert(it.key(), it.value());
    // Only accepted fields take the op's stamp; a field that lost keeps its own later clock.
    if (!m_state.setClocks(op.entity, op.uid, accepted.keys(), op.hlc))
        return failed();
    if (!m_state.setShadow(op.entity, op.uid, merged))
        return failed();
    // Carries the accepted fields alone. It counts as created when no shadow was held before this
    // op, which includes a record deleted earlier and now written again.
    return SyncChange::upsert(op.entity, op.uid, std::move(accepted), !shadow.value.has_value());
}

std::optional<QList<SyncOp>> SyncMerger::capture(const SyncLocalSnapshot &snapshot, const QStringList &entities)
{
    if (!readable(snapshot, entities))
        return std::nullopt;
    // Read for this capture only: kept, the shadow of a large store would stay as large as its records.
    const auto shadow = m_state.readShadow();
    if (!shadow) {
        fail(QString());
        return std::nullopt;
    }
    return commit(compare(snapshot, *shadow, entities));
}

// Also clears the fixups and error of the previous call, so it has to run before anything that
// sets them. A single entity not read whole refuses the entire capture.
bool SyncMerger::readable(const SyncLocalSnapshot &snapshot, const QStringList &entities)
{
    m_rosterFixups.clear();
    m_error.clear();
    QStringList unread;
    for (const auto &entity : entities)
        if (!snapshot.complete.contains(entity))
            unread.append(entity);
    if (!unread.isEmpty()) {
        fail(QCoreApplication::translate("SyncMerger", "本地记录没有读全（%1），这次不同步，以免误删")
                 .arg(unread.join(QStringLiteral("、"))));
        return false;
    }
    return true;
}

// Works out the plan without touching any member. An entity handed in here must be complete, or
// come with a shadow cut down to the records present, because a shadow record missing from the
// snapshot is planned as a deletion.
SyncCapturePlan SyncMerger::compare(const SyncLocalSnapshot &snapshot, const SyncSnapshot &all,
                                    const QStringList &entities)
{
    SyncCapturePlan plan;
    auto &pending = plan.changes;
    for (const auto &entity : entities) {
        // A copy, since the roster step below edits it before the comparison.
        SyncRecords current = snapshot.records.value(entity);
        const SyncRecords shadows = all.value(entity);

        if (entity == SyncEntities::devices) {
            for (auto it = current.begin(); it != current.end(); ++it) {
                const auto known = shadows.constFind(it.key());
                if (known == shadows.cend())
                    continue;
                bool restored = false;
                // A sticky flag that is true in the shadow but not locally is set back in the
                // copy. The comparison then sees no change and queues no op to clear it, while the
                // fixup gives the data source the shadow's record.
                for (const auto &name : stickyDeviceFields()) {
                    if (known->value(name).isTruthy() && !it->value(name).isTruthy()) {
                        it->insert(name, SyncValue::boolean(true));
                        restored = true;
                    }
                }
                if (restored)
                    plan.rosterFixups.append(SyncChange::upsert(entity, it.key(), *known, false));
            }
            // A roster record missing locally is handed back as a created one, where other
            // entities would get a deletion.
            for (auto it = shadows.begin(); it != shadows.end(); ++it)
                if (!current.contains(it.key()))
                    plan.rosterFixups.append(SyncChange::upsert(entity, it.key(), *it, true));
        }

        // Marks where this entity's changes begin, so the sort orders them among themselves and
        // the entities stay in the order given.
        const qsizetype first = pending.size();
        for (auto entry = current.cbegin(); entry != current.cend(); ++entry) {
            const auto base = shadows.constFind(entry.key());
            // A record the shadow lacks is sent whole, with an empty `previous`. A record without
            // fields is not planned at all.
            if (base == shadows.cend()) {
                if (!entry->isEmpty())
                    pending.append({entity, entry.key(), creationKey(*entry), {},
                                    hasNonFinite(*entry) ? finiteFields(*entry) : *entry});
                continue;
            }
            SyncFields changed;
            SyncFields previous;
            bool additions = false;
            // One walk per record: most records are unchanged, so this loop is the whole capture.
            for (auto it = entry->begin(); it != entry->end(); ++it) {
                const SyncValue value = it->finiteOnly();
                // Only fields of the local record are walked, so one that the shadow has and the
                // record lacks is not reported as a change.
                const auto stored = base->constFind(it.key());
                const bool held = stored != base->cend();
                // A new field with an empty default goes to `previous` and is not sent. A shadow
                // {title} and a local {title, note}, with the note empty, end as previous {title,
                // note} and nothing changed. The shadow is copied into `previous` once, at the
                // first such field.
                if (!held && value.isEmptyDefault()) {
                    if (!additions)
                        previous = *base;
                    additions = true;
                    previous.insert(it.key(), value);
                    continue;
                }
                // The shadow may hold a digest in place of a text, so plain equality would report
                // an unchanged field as changed.
                if (!ShadowDigest::matches(&value, held ? &*stored : nullptr))
                    changed.insert(it.key(), value);
            }
            if (changed.isEmpty() && !additions)
                continue;
            if (!additions)
                previous = *base;
            pending.append({entity, entry.key(), creationKey(*entry), previous, changed});
        }
        // Ops are stamped oldest record first, so a new device replays them in creation order.
        std::sort(pending.begin() + first, pending.end(),
                  [](const SyncCapturePlan::Change &a, const SyncCapturePlan::Change &b) {
                      // The uid settles equal times, which makes the order the same on every run:
                      // (5,b), (5,a), (0,c) becomes c, a, b.
                      return a.key != b.key ? a.key < b.key : a.uid < b.uid;
                  });

        if (entity != SyncEntities::devices)
            for (auto it = shadows.begin(); it != shadows.end(); ++it)
                if (!current.contains(it.key()))
                    plan.deletions.append({entity, it.key()});
    }
    return plan;
}

// Does not compare again: the plan is written as it was handed over, after the same completeness
// check as in capture.
std::optional<QList<SyncOp>> SyncMerger::write(const SyncLocalSnapshot &snapshot, const QStringList &entities,
                                               SyncCapturePlan plan)
{
    if (!readable(snapshot, entities))
        return std::nullopt;
    return commit(std::move(plan));
}

// Compares one part with just the shadow it needs and commits the result. Uids gathered in `read`
// let deletions be found once an entity's last part has come.
std::optional<qint64> SyncMerger::capturePart(const SyncLocalSnapshot &part, const QStringList &entities,
                                              QHash<QString, QSet<QString>> &read, QStringList *completed)
{
    m_error.clear();
    SyncLocalSnapshot current;
    SyncSnapshot shadow;
    QStringList compared;
    QList<QPair<QString, QString>> deletions;
    for (const QString &entity : entities) {
        const auto records = part.records.constFind(entity);
        const bool done = part.complete.contains(entity);
        // An entity with neither records nor a completion mark in this part is left for a later
        // one.
        if (records == part.records.cend() && !done)
            continue;
        const SyncRecords here = records == part.records.cend() ? SyncRecords() : *records;
        if (done && !read.contains(entity)) {
            // Read whole in this part: compared as a whole capture compares it.
            const auto rows = m_state.shadowRecords(entity);
            if (!rows)
                return std::nullopt;
            shadow.insert(entity, *rows);
        } else {
            // Only the shadow of the records at hand is loaded, so compare does not take records
            // of other parts for deleted.
            const auto rows = m_state.shadows(entity, here.keys());
            if (!rows)
                return std::nullopt;
            shadow.insert(entity, *rows);
            // The entry made here also sends the later parts of this entity down this branch.
            QSet<QString> &uids = read[entity];
            for (auto it = here.cbegin(); it != here.cend(); ++it)
                uids.insert(it.key());
            if (done && entity != SyncEntities::devices) {
                if (completed) {
                    // A large entity's shadow is looked through a step at a time, by the caller.
                    *completed << entity;
                } else {
                    const auto held = m_state.shadowUids(entity);
                    if (!held)
                        return std::nullopt;
                    // With a, b and c in the shadow and a and c read over the parts, b is taken
                    // for deleted.
                    for (const QString &uid : *held)
                        if (!uids.contains(uid))
                            deletions.append({entity, uid});
                    // Dropped here because the deletions are already worked out. An entity listed
                    // in `completed` keeps its uids, which captureDeletions needs.
                    read.remove(entity);
                }
            }
        }
        current.records.insert(entity, here);
        compared << entity;
    }
    if (compared.isEmpty())
        return 0;
    SyncCapturePlan plan = compare(current, shadow, compared);
    plan.deletions << deletions;
    // commit replaces the fixups with those of its own plan, so the earlier parts' are set aside
    // and put back in front. If it fails, only the earlier ones remain.
    const QList<SyncChange> before = m_rosterFixups;
    const auto ops = commit(std::move(plan));
    const QList<SyncChange> added = m_rosterFixups;
    m_rosterFixups = before + (ops ? added : QList<SyncChange>());
    if (!ops)
        return std::nullopt;
    return qint64(ops->size());
}

// One step over the shadow: pass the returned `last` as the next `after` until it is empty. A uid
// that stillThere finds is not deleted but still counts as looked at.
SyncRead<SyncMerger::DeletionStep> SyncMerger::captureDeletions(const QString &entity, const QSet<QString> &read,
                                                                const QString &after, int limit,
                                                                const std::function<bool(const QString &uid)> &stillThere)
{
    const auto candidates = deletionCandidates(entity, read, after, limit);
    if (!candidates.ok)
        return {};
    DeletionStep step{candidates.value.last, 0};
    QStringList gone;
    for (const QString &uid : candidates.value.unread)
        if (!stillThere(uid))
            gone << uid;
    const auto queued = writeDeletions(entity, gone);
    if (!queued)
        return {};
    step.queued = *queued;
    return {true, step};
}

SyncRead<SyncMerger::DeletionCandidates> SyncMerger::deletionCandidates(const QString &entity, const QSet<QString> &read,
                                                                        const QString &after, int limit)
{
    m_error.clear();
    // No list means the read failed, while an empty list means the end has been reached and leaves
    // `last` unset.
    const auto uids = m_state.shadowUidsAfter(entity, after, limit);
    if (!uids) {
        fail(QString());
        return {};
    }
    DeletionCandidates out;
    if (uids->isEmpty())
        return {true, out};
    // Taken from every uid looked at, not just the unread ones, so a step without candidates still
    // advances. With a, b, c held, a and b read and a limit of 2, the first step gives last b and
    // no candidate.
    out.last = uids->last();
    for (const QString &uid : *uids)
        if (!read.contains(uid))
            out.unread << uid;
    return {true, out};
}

std::optional<qint64> SyncMerger::writeDeletions(const QString &entity, const QStringList &uids)
{
    m_error.clear();
    if (uids.isEmpty())
        return 0;
    SyncCapturePlan plan;
    for (const QString &uid : uids)
        plan.deletions.append({entity, uid});
    // The plan made here has no fixups, and commit would replace those gathered so far with its
    // empty list.
    const QList<SyncChange> before = m_rosterFixups;
    const auto ops = commit(std::move(plan));
    m_rosterFixups = before;
    if (!ops)
        return std::nullopt;
    return qint64(ops->size());
}

std::optional<QList<SyncOp>> SyncMerger::commit(SyncCapturePlan plan)
{
    QList<SyncOp> ops;
    m_rosterFixups = plan.rosterFixups;
    // A rollback leaves the clock in memory where the stamps moved it: failed stamps become gaps
    // and are not issued again.
    const bool ok = m_state.transaction([&] { return writeInside(plan, ops); });
    if (!ok) {
        m_rosterFixups.clear();
        // A reason recorded inside the transaction is kept; only a failure without one takes the
        // state's text.
        if (m_error.isEmpty())
            fail(QString());
        return std::nullopt;
    }
    return ops;
}

// Runs inside commit's transaction, so clocks, shadow, tombs and queue change together or not at
// all.
bool SyncMerger::writeInside(SyncCapturePlan &plan, QList<SyncOp> &ops)
{
    for (auto &change : plan.changes) {
        if (change.changed.isEmpty()) {
            // Only new empty fields: the shadow learns them, nothing is sent.
            if (!m_state.setShadow(change.entity, change.uid, change.previous))
                return fail(QString());
            continue;
        }
        // One stamp for the whole record: its changed fields share it, as they share the op.
        const auto hlc = stamp();
        if (!hlc)
            return fail(QString());
        SyncOp op{newUid(), change.entity, change.uid, *hlc, m_device, change.changed};
        if (!m_state.setClocks(change.entity, change.uid, change.changed.keys(), *hlc))
            return fail(QString());
        // Turns `previous` into the complete new shadow, while the op carries the changed fields
        // alone.
        for (auto it = change.changed.begin(); it != change.changed.end(); ++it)
            change.previous.insert(it.key(), *it);
        if (!m_state.setShadow(change.entity, change.uid, change.previous) || !m_state.enqueue(op))
            return fail(QString());
        ops.append(std::move(op));
    }

    // Stamped after the changes of the same plan, so deletions sort behind them. An op without
    // fields stands for a delete.
    for (const auto &[entity, uid] : std::as_const(plan.deletions)) {
        const auto hlc = stamp();
        if (!hlc || !m_state.setTomb(entity, uid, *hlc) || !m_state.setShadow(entity, uid, std::nullopt))
            return fail(QString());
        SyncOp op{newUid(), entity, uid, *hlc, m_device, std::nullopt};
        if (!m_state.enqueue(op))
            return fail(QString());
        ops.append(std::move(op));
    }
    return true;
}

// Brings the named fields of the shadow in line with `fields` without a stamp or an op. A value
// the store altered on writing is then not taken for a local edit by the next capture.
bool SyncMerger::refreshShadow(const QString &entity, const QString &uid, const QStringList &names,
                               const SyncFields &fields)
{
    const auto shadow = m_state.shadow(entity, uid);
    if (!shadow.ok)
        return fail(QString());
    // Without a shadow there is nothing to align, which counts as success; no record is created
    // here.
    if (!shadow.value)
        return true;
    SyncFields updated = *shadow.value;
    bool differs = false;
    for (const auto &name : names) {
        const auto it = fields.constFind(name);
        if (it == fields.cend())
            continue;
        const SyncValue value = it->finiteOnly();
        const auto held = updated.constFind(name);
        // A digest has to be matched against the value; other values are compared directly.
        if (held != updated.cend() && (ShadowDigest::isDigest(*held) ? ShadowDigest::matches(&value, &*held) : *held == value))
            continue;
        updated.insert(name, value);
        differs = true;
    }
    // The store usually keeps what it was given: then the shadow already says so.
    if (!differs)
        return true;
    return m_state.setShadow(entity, uid, updated) || fail(QString());
}

SyncRead<std::optional<QString>> SyncMerger::removedAt(const QString &device)
{
    const QString uid = SyncEntities::deviceUid(device);
    const auto shadow = m_state.shadow(SyncEntities::devices, uid);
    if (!shadow.ok)
        return {};
    if (!shadow.value || !shadow.value->value(QStringLiteral("removed")).isTruthy())
        return {true, std::nullopt};
    const auto clocks = m_state.clocks(SyncEntities::devices, uid);
    if (!clocks)
        return {};
    // A removed device without a clock gives an empty text, which still differs from the none
    // returned for a device not removed.
    return {true, clocks->value(QStringLiteral("removed"))};
}
