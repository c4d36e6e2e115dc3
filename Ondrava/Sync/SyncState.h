#pragma once

#include "SyncDevice.h"
#include "SyncOp.h"
#include "SyncValue.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LogCheckpointer;
class SecretStore;
struct sqlite3;
struct sqlite3_stmt;

// A read that tells "failed" (`ok` false) from "no row" (`ok` with an empty value).
template <typename T>
struct SyncRead
{
    bool ok = false;
    T value{};
};

// One outbox row; no op when its text does not decode (such a row is set aside, never sent).
struct SyncOutboxRow
{
    qint64 seq = 0;
    std::optional<SyncOp> op;
};

struct SyncPendingRef
{
    QString entity;
    QString uid;
    QString field;
    QString target;
    friend bool operator==(const SyncPendingRef &, const SyncPendingRef &) = default;
};

// The bookkeeping database of one sync circle ("sync.sqlite", "family.sqlite"): shadow
// copies, field clocks, tombstones, outbox, seen ids, references, blobs, devices and roster.
// Every statement is checked: writers say whether they wrote, readers whether they read.
// Values of the secret entities rest sealed under a per-device key from the keyring.
class SyncState
{
public:
    // An empty path opens a private in-memory database. A file that cannot be opened is
    // reported through isOpen()/errorString() and never replaced by an empty database.
    static std::unique_ptr<SyncState> open(const QString &path, std::shared_ptr<SecretStore> keyring);
    // A second, read-only connection to a file another connection keeps, for readers off
    // the GUI thread; never creates anything. Not open when the path is empty.
    static std::unique_ptr<SyncState> openReadOnly(const QString &path, std::shared_ptr<SecretStore> keyring);
    // The same over this connection's file, holding this connection's state key when it has read
    // it, so a worker opens sealed rows without asking the keyring.
    std::unique_ptr<SyncState> openReader() const;
    // A second connection that writes to this connection's file, for a worker that writes while
    // this one reads on (in the log, neither waits for the other but for the writer's lock).
    // Not open for a database in memory. Holds this connection's state key when it has read it.
    std::unique_ptr<SyncState> openWriter() const;
    ~SyncState();
    SyncState(const SyncState &) = delete;
    SyncState &operator=(const SyncState &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    std::shared_ptr<SecretStore> keyring() const { return m_keyring; }
    // Why the last failing call failed, for the circle's status.
    QString errorString() const { return m_error; }

    // Statements; parameters are bound as text.
    bool run(const QString &sql, const QStringList &params = {});
    std::optional<QList<QStringList>> query(const QString &sql, const QStringList &params = {});
    // BEGIN, the work, COMMIT; the work returning false (or any failure) rolls everything
    // back and drops the shadow cache, so memory never holds what the file lost.
    bool transaction(const std::function<bool()> &work);
    // After a long run of writes: the log is folded back into the file and begun again, on a
    // worker. Nothing for a database in memory.
    void truncateLog();
    // After a drained queue: the file's free pages go back to the disk, a few at a time on the
    // log's worker. Only a file made by this version keeps them for it; nothing in memory.
    void giveBackFreePages();
    // While the log is folded back on its worker, a long run of writes holds off between its
    // transactions: the fold then ends with nothing behind it, and no commit here waits for it.
    bool logFolding() const;

    SyncRead<std::optional<QString>> meta(const QString &key);
    bool setMeta(const QString &key, const std::optional<QString> &value);
    // Stores `value` unless the key holds a later text already (stamps of two connections).
    bool raiseMeta(const QString &key, const QString &value);
    SyncRead<std::optional<QString>> local(const QString &key);
    bool setLocal(const QString &key, const std::optional<QString> &value);
    bool deleteLocalPrefix(const QString &prefix);

    // The whole shadow, read once and cached until dropped; null when it could not be read.
    // A large store's shadow is as large as its records: the readers below read only what
    // they are asked for (through the cache while one is held).
    const SyncSnapshot *shadowMap();
    SyncRead<std::optional<SyncFields>> shadow(const QString &entity, const QString &uid);
    // The whole shadow read now, not kept (a copy of the cache while one is held).
    std::optional<SyncSnapshot> readShadow();
    // One entity's shadow, the shadow of some of its records, and the uids it holds.
    std::optional<SyncRecords> shadowRecords(const QString &entity);
    std::optional<SyncRecords> shadows(const QString &entity, const QStringList &uids);
    std::optional<QStringList> shadowUids(const QString &entity);
    // Up to `limit` of them after `after`, in order.
    std::optional<QStringList> shadowUidsAfter(const QString &entity, const QString &after, int limit);
    // Hands `row` every shadow record in turn, keeping none; false when the read failed.
    bool eachShadow(const std::function<void(const QString &entity, const QString &uid, const SyncFields &)> &row);
    // Rewrites rows of the shadow's earlier forms (an object of names and values, long texts
    // kept whole) among the `limit` rows after row `afterRow` in the present one, in a
    // transaction of a few milliseconds; gives the last row looked at, `afterRow` again once
    // none are left (then never looked for again), none on a failure.
    std::optional<qint64> compactShadow(qint64 afterRow, int limit);
    // A held cache follows only a successful write.
    bool setShadow(const QString &entity, const QString &uid, const std::optional<SyncFields> &fields);
    void dropShadowCache()
    {
        m_shadowCache.reset();
        ++m_shadowWrites;
    }
    // Moves on at every write of the shadow or the waiting references (and whenever the
    // cache is dropped): what was read before may no longer hold.
    quint64 shadowWrites() const { return m_shadowWrites; }
    std::optional<QHash<QString, QString>> clocks(const QString &entity, const QString &uid);
    bool setClock(const QString &entity, const QString &uid, const QString &field, const QString &hlc);
    // The same stamp on several fields of one record, in one write.
    bool setClocks(const QString &entity, const QString &uid, const QStringList &fields, const QString &hlc);
    SyncRead<std::optional<QString>> tomb(const QString &entity, const QString &uid);
    bool setTomb(const QString &entity, const QString &uid, const QString &hlc);
    std::optional<QHash<QString, qint64>> recordCounts();

    // False (nothing queued) when the op cannot be written or sealed.
    bool enqueue(const SyncOp &op);
    std::optional<QList<SyncOp>> outboxOps(int limit);
    std::optional<qint64> outboxCount();
    // Queued ops by entity, and how many rows do not read as ops; counted in SQL, so a long
    // queue costs no decoding (only sealed rows, a handful of keys, are opened).
    struct OutboxCounts
    {
        QHash<QString, qint64> byEntity;
        qint64 unreadable = 0;
    };
    std::optional<OutboxCounts> outboxCounts();
    // Rows after `afterSeq` in queue order, undecodable ones included, so a reader can go past them.
    std::optional<QList<SyncOutboxRow>> outboxAfter(qint64 afterSeq, int limit);
    // The next `size` ops that decode after `afterSeq`, in queue order, read past rows that do
    // not (so a damaged head never stops the queue): `after` is the last row read, `end` that
    // the queue ran out before the batch was full.
    struct OutboxBatch
    {
        QList<SyncOp> ops;
        qint64 after = 0;
        qint64 unreadable = 0;
        bool end = false;
    };
    std::optional<OutboxBatch> outboxBatch(qint64 afterSeq, int size);
    std::optional<QList<QPair<QString, QByteArray>>> outboxRows(); // (seq, op text)
    bool rewriteOutboxOp(const QList<QPair<QString, QByteArray>> &rows, const QString &device);
    bool removeFromOutbox(const QStringList &ids);
    std::optional<bool> hasSeenOp(const QString &id);
    bool markOpSeen(const QString &id);
    std::optional<bool> hasSeenBatch(const QString &id);
    bool markBatchSeen(const QString &id);
    std::optional<qint64> batchCount();

    bool markDeviceSeen(const QString &device, qint64 nowSeconds);
    bool markDeviceSeen(const QString &device);
    bool setDeviceInfo(const QString &device, const SyncDeviceInfo &info);
    std::optional<QList<SyncPeer>> peers();
    std::optional<QList<SyncDevice>> roster();
    SyncRead<std::optional<SyncDevice>> rosterEntry(const QString &device);
    bool setRoster(const SyncDevice &entry);

    std::optional<QList<SyncPendingRef>> pendingRefs();
    SyncRead<std::optional<QString>> pendingTarget(const QString &entity, const QString &uid, const QString &field);
    bool setPendingRef(const QString &entity, const QString &uid, const QString &field, const QString &target);
    bool clearPendingRef(const QString &entity, const QString &uid, const QString &field);
    std::optional<qint64> waitingRefCount();
    SyncRead<std::optional<QString>> blobName(const QString &hash);
    SyncRead<std::optional<QString>> blobHash(const QString &name);
    bool setBlob(const QString &hash, const QString &name, bool uploaded);
    std::optional<QList<QPair<QString, QString>>> unuploadedBlobs();

    // Empties the bookkeeping (local and blob rows stay, blobs marked not uploaded).
    bool wipe(bool keepRoster);

    // Entities whose values rest sealed: model-service keys and the family key.
    static bool isSealedEntity(const QString &entity);

    static const char *createScript();

private:
    SyncState() = default;
    static std::unique_ptr<SyncState> openConnection(const QString &path, std::shared_ptr<SecretStore> keyring, int flags);
    sqlite3_stmt *prepare(const QString &sql, const QStringList &params);
    // Gives back a statement from `prepare`.
    void release(sqlite3_stmt *stmt);
    struct Statement
    {
        SyncState *state;
        sqlite3_stmt *stmt;
        ~Statement() { state->release(stmt); }
    };
    static constexpr qsizetype kStatementCacheSize = 128;
    bool exec(const char *sql);
    // The outbox's entity column and its kept counts, added to a database of an earlier version.
    bool prepareOutboxCount();
    // The field clocks of an earlier version, a row per field, moved into a row per record.
    bool moveFieldClocks();
    // A database whose shadow is empty has none of the earlier form to rewrite.
    bool markCompactWhenEmpty();
    // A record's clocks as stored, and back. A list of fields that many records share (every
    // field of an entity stamped alike) is stored once and named by its number.
    std::optional<QByteArray> clocksText(const QHash<QString, QString> &clocks);
    QHash<QString, QString> clocksFrom(const QByteArray &text);
    std::optional<qint64> fieldSetId(const QByteArray &fields);
    // A record's shadow as stored, and back.
    std::optional<QByteArray> shadowText(const SyncFields &fields);
    // The fields as the shadow of `entity` keeps them (see ShadowDigest).
    static SyncFields keptFields(const QString &entity, const SyncFields &fields);
    SyncFields shadowFields(const QByteArray &text);
    std::optional<QStringList> fieldSet(qint64 id);
    // Rows of (uid, sealed or plain fields) from `sql`.
    bool visitShadow(const QString &sql, const QStringList &params, const std::function<void(const QString &, SyncFields)> &row);
    bool fail(const QString &what);
    SyncRead<std::optional<QString>> single(const QString &sql, const QStringList &params);
    std::optional<qint64> count(const QString &sql);
    std::optional<QByteArray> stateKey();
    std::optional<QByteArray> sealText(const QString &entity, const QByteArray &text);
    // The plain text of a stored column; none when it is sealed and the key is unavailable.
    std::optional<QByteArray> openText(const QByteArray &stored, bool *damaged = nullptr);

    sqlite3 *m_db = nullptr;
    std::unique_ptr<LogCheckpointer> m_checkpointer;
    QHash<QString, sqlite3_stmt *> m_statements;
    QSet<sqlite3_stmt *> m_busy;
    QString m_path;
    QString m_error;
    std::shared_ptr<SecretStore> m_keyring;
    std::optional<QByteArray> m_key;
    std::optional<SyncSnapshot> m_shadowCache;
    quint64 m_shadowWrites = 0;
    // The shared field lists known, both ways; forgotten with a rolled-back transaction, which
    // may take rows learned inside it.
    QHash<QByteArray, qint64> m_fieldSetIds;
    QHash<qint64, QStringList> m_fieldSets;
    bool m_inTransaction = false;
    bool m_readOnly = false;
};
