#pragma once

#include "SyncMerger.h"
#include "SyncSnapshotReader.h"
#include "SyncValue.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// How a sync engine reads and writes the application's records. The record sync source
// over the whole store answers it, and the scoped source that gives each circle its view.
class SyncDataSource
{
public:
    virtual ~SyncDataSource() = default;

    virtual QStringList entities() const = 0;
    // Gives a uid to each record still without one, and a fresh one to each later record of a
    // kind that repeats an earlier record's.
    virtual void assignUids() = 0;
    // The uids that records of one kind share, by entity: looked for off the caller's thread
    // where the source can (every uid of years of records is read), then handed to
    // `assignUids` in place of looking again.
    using SharedUids = QHash<QString, QStringList>;
    virtual QFuture<SharedUids> sharedUids() { return QtFuture::makeReadyFuture(SharedUids()); }
    virtual void assignUids(const SharedUids &shared)
    {
        Q_UNUSED(shared);
        assignUids();
    }
    // `assignUids` for a pulled batch: records without a uid get one, and only the uids the
    // batch names (by entity) are looked up for records that share them, over the uid index,
    // instead of every uid of the store.
    virtual void assignUidsFor(const QHash<QString, QSet<QString>> &named)
    {
        Q_UNUSED(named);
        assignUids();
    }
    // The records, and which entities were read completely: an entity whose read failed
    // must be left out of `complete`, never handed over as empty.
    virtual SyncLocalSnapshot snapshot() = 0;
    // The same snapshot in slices; sources over a large store read it a page at a time.
    virtual std::unique_ptr<SyncSnapshotReader> snapshotReader()
    {
        return SyncSnapshotReader::atOnce([this] { return snapshot(); });
    }
    virtual std::optional<SyncFields> fields(const QString &entity, const QString &uid) = 0;
    virtual void apply(const SyncChange &change) = 0;
    virtual void resolvePendingRefs() = 0;
    // Reads off the caller's thread what the next `resolvePendingRefs` needs of years of
    // records (which lists still name a picture by its hash); ready at once where there is
    // nothing to read.
    virtual QFuture<void> prepareResolving() { return QtFuture::makeReadyFuture(); }
    // One pulled batch as one unit: after `beginApplying`, what `apply` and
    // `resolvePendingRefs` write stays provisional until `finishApplying(true)` keeps it in one
    // save; `finishApplying(false)`, or a keeping that fails, takes all of it back. False from
    // `beginApplying` when the store cannot take writes now; from `finishApplying` when
    // nothing was kept.
    virtual bool beginApplying() { return true; }
    virtual bool finishApplying(bool keep) { return keep; }
    // While true, the store's log is folded on a worker that may soon hold the writer's lock:
    // a run of applied batches lets the event loop run until it is false.
    virtual bool logFolding() const { return false; }
    virtual std::optional<QByteArray> imageData(const QString &name) = 0;
    // Whether the picture file can be read, without reading it.
    virtual bool hasImage(const QString &name) { return imageData(name).has_value(); }
    virtual std::optional<QString> storeImage(const QByteArray &bytes) = 0;
    // False when something could not be erased; the rest stays as it was.
    virtual bool eraseAll() = 0;
    virtual QSet<QString> imageNames() = 0;
    // The same, read off the caller's thread where the source can: years of messages are
    // looked through for the few that name a picture.
    virtual QFuture<QSet<QString>> imageNamesOffThread() { return QtFuture::makeReadyFuture(imageNames()); }
    virtual void clearApiKeys() = 0;
    virtual void exportSecrets() = 0;
    virtual void setKeyExportHeld(bool held) = 0;
    virtual void dropDeletedKeys() = 0;
    virtual void importSecrets() = 0;

    // The hashes of "sha256:" image names, the rule both sources share.
    static QSet<QString> imageHashes(const QStringList &names)
    {
        QSet<QString> out;
        for (const auto &name : names)
            if (name.startsWith(QLatin1String("sha256:")))
                out.insert(name.mid(7));
        return out;
    }
};
