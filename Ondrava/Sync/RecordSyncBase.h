#pragma once

#include "SyncDataSource.h"

#include <QString>

#include <functional>
#include <optional>

class SyncState;

// What the scoped sources need of the record sync source over the whole store, beyond
// the data source itself: the state database it works on, limited snapshots and the two
// steps of an apply.
class RecordSyncBase : public SyncDataSource
{
public:
    using RecordFilter = std::function<bool(const QString &entity, const QString &uid)>;

    virtual SyncState *state() const = 0;
    virtual void setState(SyncState *state) = 0;
    virtual QString imageDir() const = 0;
    // Whether model-service key sync is wired and switched on.
    virtual bool keySyncEnabled() const = 0;

    virtual SyncLocalSnapshot limitedSnapshot(const std::optional<QSet<QString>> &entities,
                                              const RecordFilter &filter) = 0;
    // The same in slices; `filter` is called while the reader lives.
    virtual std::unique_ptr<SyncSnapshotReader> limitedSnapshotReader(const std::optional<QSet<QString>> &entities,
                                                                      const RecordFilter &filter)
    {
        return SyncSnapshotReader::atOnce([this, entities, filter] { return limitedSnapshot(entities, filter); });
    }
    // Neither saves; the caller saves the store afterwards.
    virtual void applyDelete(const QString &entity, const QString &uid) = 0;
    virtual void applyUpsert(const QString &entity, const QString &uid, const SyncFields &fields) = 0;
    // After the store saved (`kept`) or took back what was applied: the pictures of deleted
    // records are removed and the conversation rows announced, or both forgotten.
    virtual void settleApplied(bool) {}
};
