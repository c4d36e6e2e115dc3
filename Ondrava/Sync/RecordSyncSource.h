#pragma once

#include "ApiKeySync.h"
#include "RecordSyncBase.h"
#include "SyncState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class DataStore;
class ModelContext;
class QueryField;
class QFile;
struct ModelSchema;
class PersistentRecord;

// How one field travels: its kind on the wire, and with it the reader and write rule of
// the applying side (absent: kept; unreadable: kept, or cleared for optional fields).
enum class SyncFieldKind {
    text, optionalText, integer, optionalInteger, number, optionalNumber, flag, time, day, optionalDay,
    // The record number of another record, travelling as that record's uid.
    reference,
    // A picture file name travelling as "sha256:<hex>"; a list of them.
    image, imageList,
    // A chat card's JSON, its record number travelling as the record's uid.
    card,
};

// What a reference holds while its target has not arrived.
enum class SyncPlaceholder { zero, none, minusOne };

struct SyncFieldDescriptor
{
    QString name;       // the sync name
    QString modelField; // the record model's field
    SyncFieldKind kind;
    QString target = {}; // references: the target entity
    SyncPlaceholder placeholder = SyncPlaceholder::zero;
};

struct SyncEntityDescriptor
{
    QString entity;
    const ModelSchema *schema;
    QList<SyncFieldDescriptor> fields;
    // The values a record made by a remote insert starts with, before its fields are written.
    std::function<void(PersistentRecord &)> initialise = {};
    // Keyed models (one record per "key"): found by uid, then by key.
    bool keyed = false;
    // Models without a "key" whose records every device names alike (the family's header, its
    // devices): the key a record's uid follows from.
    std::function<QString(const PersistentRecord &)> uidKey = {};
};

// The application's records as the sync engines see them: per entity one descriptor table
// that both exports and applies a record. Entities without a table are not read, so a
// capture over them fails instead of taking them for empty.
// The family secrets record's export: fields laid over the personal circle's shadow of
// ("secrets", stableUid("secrets", "family")) when not empty. Installed by the family circle.
struct FamilySecretSync
{
    std::function<SyncFields()> fields;
};

class RecordSyncSource : public RecordSyncBase
{
public:
    // `apiKey`: how model-service keys travel; none keeps them on this device.
    RecordSyncSource(DataStore &store, SyncState *state, QString imageDir, std::optional<ApiKeySync> apiKey = std::nullopt);
    ~RecordSyncSource() override;

    static const QList<SyncEntityDescriptor> &descriptors();
    static const SyncEntityDescriptor *descriptor(const QString &entity);

    // Field map of one record; the uid stays beside it, never in it. References need the
    // uid caches of the current export (readUidCaches).
    SyncFields encodeFields(const SyncEntityDescriptor &table, const PersistentRecord &record);
    // Writes the fields the map carries by the table's rules; references resolve or wait.
    void decodeFields(const SyncEntityDescriptor &table, PersistentRecord &record, const QString &uid,
                      const SyncFields &fields);

    static SyncValue dayText(std::optional<qint64> day);
    // None for anything but "yyyy-m-d" in the first ten characters naming a real day.
    static std::optional<qint64> parseDayText(const SyncValue &value);
    static qint64 milliseconds(const QDateTime &time);

    QStringList entities() const override;
    void assignUids() override;
    QFuture<SharedUids> sharedUids() override;
    void assignUids(const SharedUids &shared) override;
    void assignUidsFor(const QHash<QString, QSet<QString>> &named) override;
    SyncLocalSnapshot snapshot() override;
    std::unique_ptr<SyncSnapshotReader> snapshotReader() override;
    std::optional<SyncFields> fields(const QString &entity, const QString &uid) override;
    void apply(const SyncChange &change) override;
    void resolvePendingRefs() override;
    QFuture<void> prepareResolving() override;
    bool beginApplying() override;
    bool finishApplying(bool keep) override;
    std::optional<QByteArray> imageData(const QString &name) override;
    bool hasImage(const QString &name) override;
    std::optional<QString> storeImage(const QByteArray &bytes) override;
    bool eraseAll() override;
    QSet<QString> imageNames() override;
    QFuture<QSet<QString>> imageNamesOffThread() override;
    void clearApiKeys() override;
    void exportSecrets() override;
    void setKeyExportHeld(bool held) override { m_keyExportHeld = held; }
    void dropDeletedKeys() override;
    void importSecrets() override;

    // Where a service's key travels: ("secrets", uid of "ark") for "ark_plan", else
    // ("providerKeys", uid of the id).
    static QPair<QString, QString> keyRecordAddress(const QString &serviceId);
    // 16 lower-case hex digits: the first 8 bytes of SHA-256 of the text.
    static QString shortFingerprint(const QString &text);
    // The synced state of a service's key: its fingerprint, "tomb", or none; `ok` false when
    // the bookkeeping could not be read.
    SyncRead<std::optional<QString>> syncedKeyFingerprint(const QString &serviceId);

    SyncState *state() const override { return m_state; }
    void setState(SyncState *state) override { m_state = state; }
    void setFamilySecrets(FamilySecretSync secrets) { m_familySecrets = std::move(secrets); }
    QString imageDir() const override { return m_imageDir; }
    bool keySyncEnabled() const override;
    SyncLocalSnapshot limitedSnapshot(const std::optional<QSet<QString>> &entities, const RecordFilter &filter) override;
    std::unique_ptr<SyncSnapshotReader> limitedSnapshotReader(const std::optional<QSet<QString>> &entities,
                                                              const RecordFilter &filter) override;
    // Throw SyncFailure when the store could not be read: a failed lookup never creates a
    // second record of the same uid.
    void applyDelete(const QString &entity, const QString &uid) override;
    void settleApplied(bool kept) override;
    void applyUpsert(const QString &entity, const QString &uid, const SyncFields &fields) override;

private:
    // Entity to record number to uid.
    using UidCaches = QHash<QString, QHash<qint64, QString>>;

    // Reads the store's records a page at a time, a slice of pages per step.
    class PagedReader : public SyncSnapshotReader
    {
    public:
        PagedReader(RecordSyncSource &source, std::optional<QSet<QString>> entities, RecordFilter filter);
        ~PagedReader() override;
        QCoro::Task<void> prepare() override;
        bool next(std::chrono::milliseconds budget) override;
        bool changed() const override;
        SyncLocalSnapshot take() override { return std::exchange(m_out, {}); }
        SyncLocalSnapshot takeRead() override { return take(); }

    private:
        void watchWrites();
        static constexpr int kPageSize = 250;
        static constexpr int kCheckEvery = 25;
        RecordSyncSource &m_source;
        std::optional<QSet<QString>> m_entities;
        RecordFilter m_filter;
        QList<QMetaObject::Connection> m_watch;
        SyncLocalSnapshot m_out;
        // Its own: readers of both circles may take turns over one source.
        UidCaches m_uids;
        bool m_changed = false;
        // Written since the uid caches were read: a record made meanwhile may be referred to.
        // By model: only the caches of the models written are read again.
        bool m_cachesStale = false;
        QSet<QString> m_staleModels;
        bool m_started = false;
        bool m_cachesRead = false;
        // The caches read by `prepare` on a worker: whether all were read, and they.
        QFuture<std::pair<bool, UidCaches>> m_reading;
        qsizetype m_table = 0;
        qint64 m_after = 0;
    };

    std::shared_ptr<PersistentRecord> findByUid(const SyncEntityDescriptor &table, const QString &uid);
    // Record number to uid of every entity a reference points at; false when a read failed
    // (then references cannot be written and their holders are not exported). With `models`,
    // only the caches of those models are read again and the others kept.
    bool readUidCaches(UidCaches &caches, const QSet<QString> *models = nullptr);
    static bool readUidCachesOf(ModelContext &context, UidCaches &caches, const QSet<QString> *models);
    static bool hasReferences(const SyncEntityDescriptor &table);
    // The reference of a local picture; none when the file cannot be read and no row names it.
    std::optional<QString> imageReference(const QString &name);
    // The local file of a hash, when one can be read.
    std::optional<QString> localImage(const QString &hash);
    SyncValue imageField(const QString &entity, const QString &uid, const QString &name);
    bool resolveExtraImages();
    // The records whose picture lists still name a picture by its hash.
    struct PictureHolder
    {
        const SyncEntityDescriptor *table;
        const SyncFieldDescriptor *field;
        qint64 id;
    };
    static std::optional<QList<PictureHolder>> pictureHoldersOf(ModelContext &context);
    // Pictures stored by this source since it began (one for what an earlier run stored), up
    // to which of them the lists naming pictures by hash were resolved and kept, and the
    // holders `prepareResolving` is reading for those up to `m_holdersUpTo`.
    quint64 m_picturesStored = 1;
    quint64 m_picturesResolved = 0;
    std::optional<quint64> m_resolvingUpTo;
    quint64 m_holdersUpTo = 0;
    QFuture<std::optional<QList<PictureHolder>>> m_holdersReading;
    QHash<QString, QString> m_nameHashes;
    // Pictures of documents deleted by sync, removed once the deletion is stored and a read
    // off the window's thread found no record still naming them (`sweepPictures`).
    QStringList m_deletedImages;
    QStringList m_picturesToSweep;
    bool m_sweeping = false;
    // Saves of the records that name pictures: one during a sweep's read may name a candidate.
    quint64 m_pictureSaves = 0;
    QMetaObject::Connection m_pictureSavesWatch;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    void sweepPictures();
    // The local picture files the documents, meals and messages name; none when a read failed.
    static std::optional<QSet<QString>> localPictureNamesOf(DataStore &store);
    // Conversation rows written by sync, announced once stored: ids, and (conversation, id).
    QSet<qint64> m_appendedRows;
    QSet<qint64> m_changedRows;
    QList<QPair<qint64, qint64>> m_removedRows;
    std::optional<QString> exportCard(const std::optional<QString> &text);
    std::optional<QString> importCard(const std::optional<QString> &text);
    // Records of the entities only the shadow knows here: what the shadow holds, unchanged.
    void mirrorShadow(const QString &entity, SyncLocalSnapshot &out);
    // This device's stored keys into the snapshot's key records, where this device has
    // adopted the synced state (or none exists yet).
    void mergeLocalKeys(const QString &entity, SyncRecords &records);
    // The caches of the reader reading a page now: they serve a whole snapshot; a single
    // record looks its targets up one by one, so applying a record costs the same in a
    // small store and in a large one.
    const UidCaches *m_loadedUids = nullptr;
    std::optional<QString> uidOf(const QString &entity, qint64 id);
    void save();
    void announceRows(bool kept);
    void parkLinksTo(const std::shared_ptr<PersistentRecord> &person, const QString &uid);
    // The uids that more than one record of a table carries, for the tables whose uids are not
    // their keys', read over `store`.
    static SharedUids sharedUidsOf(DataStore &store);
    static QSet<QString> imageNamesOf(DataStore &store);
    // Gives fresh uids to the later records of `table` that repeat an earlier one's.
    bool repairUids(const SyncEntityDescriptor &table, const QueryField &uidField, const QStringList &repeated);
    bool openImage(const QString &name, QFile &file) const;

    DataStore &m_store;
    SyncState *m_state;
    FamilySecretSync m_familySecrets;
    QString m_imageDir;
    bool m_keyExportHeld = false;
    std::optional<ApiKeySync> m_apiKey;
};
