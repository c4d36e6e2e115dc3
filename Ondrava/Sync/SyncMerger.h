#pragma once

#include "HLC.h"
#include "SyncState.h"
#include "SyncValue.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A change the merge hands to the data source.
struct SyncChange
{
    enum class Kind { upsert, remove };
    Kind kind = Kind::upsert;
    QString entity;
    QString uid;
    SyncFields fields;    // upsert only
    bool created = false; // upsert only: the merge held no shadow for the record

    static SyncChange upsert(const QString &entity, const QString &uid, SyncFields fields, bool created)
    {
        return {Kind::upsert, entity, uid, std::move(fields), created};
    }
    static SyncChange remove(const QString &entity, const QString &uid) { return {Kind::remove, entity, uid, {}, false}; }
    friend bool operator==(const SyncChange &, const SyncChange &) = default;
};

// What a data source read of its records: the records, and which entities it read
// completely. An entity not read completely is never diffed, so a failed read can never
// look like deleted records.
struct SyncLocalSnapshot
{
    SyncSnapshot records;
    QSet<QString> complete;
};

// What a capture writes, found by comparing a snapshot with the shadow.
struct SyncCapturePlan
{
    struct Change
    {
        QString entity;
        QString uid;
        qint64 key; // creation time: the order of stamps
        SyncFields previous;
        SyncFields changed; // empty: only new empty fields, which the shadow learns
    };
    QList<Change> changes;
    QList<QPair<QString, QString>> deletions;
    QList<SyncChange> rosterFixups;
};

// The bookkeeping of one circle: turns local changes into stamped ops (capture) and folds
// remote ops in field by field, last writer wins on the stamp text (apply).
class SyncMerger
{
public:
    SyncMerger(SyncState &state, const QString &device, HLCClock::WallClock wallClock = {});
    // A merger over another connection to the same database (a worker's) that stamps from
    // `sharing`'s clock: the stamps of both stay one sequence, never repeated.
    SyncMerger(SyncState &state, const SyncMerger &sharing);

    // The next local stamp, stored under "hlc"; none when it could not be stored (the
    // clock in memory has still moved on).
    std::optional<QString> stamp();

    // Diffs the snapshot against the shadow in one transaction. None when anything failed:
    // then nothing was written or queued, the shadow cache is dropped and errorString() says why.
    std::optional<QList<SyncOp>> capture(const SyncLocalSnapshot &snapshot, const QStringList &entities);
    // The capture's two halves. `compare` reads nothing but its arguments, so a worker thread
    // may run it over copies; `write` stamps and queues what it found as `capture` does, and
    // is right only while the shadow is still the one compared.
    static SyncCapturePlan compare(const SyncLocalSnapshot &snapshot, const SyncSnapshot &shadow,
                                   const QStringList &entities);
    std::optional<QList<SyncOp>> write(const SyncLocalSnapshot &snapshot, const QStringList &entities,
                                       SyncCapturePlan plan);
    const QList<SyncChange> &rosterFixups() const { return m_rosterFixups; }

    // A capture that writes as it reads: `part` (records as a reader hands them over, see
    // SyncSnapshotReader::takeRead) is compared with the shadow of the same records, and what
    // changed is stamped, queued and written in one transaction. `read` gathers the uids read
    // of each entity so far; an entity the part completes is listed in `completed` (the
    // roster's devices excepted, whose deletions are their own), and `captureDeletions` then
    // deletes the shadow's records of it that were not read. The number of ops queued, or none
    // when anything failed: nothing of this part was written then. The roster's fixups add up
    // over the parts until `beginParts`.
    void beginParts() { m_rosterFixups.clear(); }
    std::optional<qint64> capturePart(const SyncLocalSnapshot &part, const QStringList &entities,
                                      QHash<QString, QSet<QString>> &read, QStringList *completed = nullptr);
    // Up to `limit` of the shadow's records of `entity` after uid `after` (in uid order): those
    // not in `read` are taken for deleted, in one transaction, unless `stillThere` finds them
    // (written since the reading passed them). The last uid looked at (none once there are no
    // more) and the ops queued; not ok when anything failed.
    struct DeletionStep
    {
        std::optional<QString> last;
        qint64 queued = 0;
    };
    SyncRead<DeletionStep> captureDeletions(const QString &entity, const QSet<QString> &read, const QString &after,
                                            int limit, const std::function<bool(const QString &uid)> &stillThere);
    // The step's halves, for a caller that asks the store between them: the shadow's records
    // of the step that `read` lacks (and the last uid looked at), then those of them still
    // gone from the store taken for deleted, in one transaction (the ops queued).
    struct DeletionCandidates
    {
        std::optional<QString> last;
        QStringList unread;
    };
    SyncRead<DeletionCandidates> deletionCandidates(const QString &entity, const QSet<QString> &read,
                                                    const QString &after, int limit);
    std::optional<qint64> writeDeletions(const QString &entity, const QStringList &uids);

    // Folds one remote op in, all or nothing. `ok` false when the database failed (the op
    // then stays unseen and can be applied again).
    SyncRead<std::optional<SyncChange>> apply(const SyncOp &op);
    bool refreshShadow(const QString &entity, const QString &uid, const QStringList &names, const SyncFields &fields);
    // Since when a roster device counts as removed (a stamp text, possibly empty); none when
    // it is not removed.
    SyncRead<std::optional<QString>> removedAt(const QString &device);

    static SyncFields survivingFields(const SyncFields &shadow, const QHash<QString, QString> &clocks,
                                      const SyncOp &op);

    HLCClock clock() const;
    const QString &device() const { return m_device; }
    SyncState &state() const { return m_state; }
    QString errorString() const { return m_error; }

private:
    std::optional<SyncChange> applyInside(const SyncOp &op, bool *ok);
    // Whether every entity was read whole; else errorString() says why.
    bool readable(const SyncLocalSnapshot &snapshot, const QStringList &entities);
    std::optional<QList<SyncOp>> commit(SyncCapturePlan plan);
    bool writeInside(SyncCapturePlan &plan, QList<SyncOp> &ops);
    bool fail(const QString &why);

    struct SharedClock
    {
        explicit SharedClock(HLCClock c) : clock(std::move(c)) {}
        std::mutex lock;
        HLCClock clock;
    };
    SyncState &m_state;
    std::shared_ptr<SharedClock> m_clock;
    QString m_device;
    QList<SyncChange> m_rosterFixups;
    QString m_error;
};
