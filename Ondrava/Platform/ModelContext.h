#pragma once

#include "FetchDescriptor.h"
#include "PersistentRecord.h"
#include "StoreFailure.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// How a context saves on its own.
struct ContextOptions
{
    // The delay of the automatic save after a change; 0 turns automatic saving off.
    int autosaveDelayMs = 1000;
};

// The store's main context: inserts, deletes, fetches and saves records of the schema.
// One stored record is one object (identity map). Changes collect until a save, which is one
// transaction: it either writes everything pending or nothing, and keeps the changes pending
// on failure so that the next save retries them. Main thread only.
class ModelContext : public QObject
{
    Q_OBJECT

public:
    ModelContext(sqlite3 *db, QList<const ModelSchema *> schemas, ContextOptions options, QObject *parent = nullptr);
    ~ModelContext() override;

    void insert(const std::shared_ptr<PersistentRecord> &record);
    void remove(const std::shared_ptr<PersistentRecord> &record);

    template<typename T>
    QList<std::shared_ptr<T>> fetch(const FetchDescriptor &descriptor = {}, bool *ok = nullptr)
    {
        QList<std::shared_ptr<T>> out;
        const auto records = fetchRecords(T::staticSchema(), descriptor, ok);
        out.reserve(records.size());
        for (const auto &r : records)
            out << std::static_pointer_cast<T>(r);
        return out;
    }
    template<typename T>
    bool visit(const QList<int> &fields, const FetchDescriptor &descriptor,
               const std::function<void(const QVariantList &row)> &row)
    {
        return visitValues(T::staticSchema(), fields, descriptor, row);
    }
    // As visit, until `row` answers false: the rest of the records are not read.
    template<typename T>
    bool visitWhile(const QList<int> &fields, const FetchDescriptor &descriptor,
                    const std::function<bool(const QVariantList &row)> &row)
    {
        return visitValuesWhile(T::staticSchema(), fields, descriptor, row);
    }
    // Visits the records `which` in `order` a slice at a time (`slice` first, each next one
    // `growth` times the last), until `enough` says so or none are left: a walk that stops near
    // its first rows. The order must be total, so that the slices neither repeat nor skip a record.
    template<typename T>
    void visitInSlices(const QList<int> &fields, const std::optional<Predicate> &which, const QList<SortDescriptor> &order,
                       int slice, int growth, const std::function<void(const QVariantList &row)> &row,
                       const std::function<bool()> &enough)
    {
        for (int start = 0; !enough(); start += slice, slice *= growth) {
            int walked = 0;
            const bool read = visit<T>(fields, FetchDescriptor{which, order, slice, start}, [&](const QVariantList &values) {
                ++walked;
                row(values);
            });
            if (!read || walked < slice)
                return;
        }
    }
    template<typename T>
    qint64 count(const std::optional<Predicate> &predicate = {}, bool *ok = nullptr)
    {
        return countRecords(T::staticSchema(), predicate, ok);
    }

    QList<std::shared_ptr<PersistentRecord>> fetchRecords(const ModelSchema &schema, const FetchDescriptor &descriptor,
                                                          bool *ok = nullptr);
    // Hands `row` the values of a few fields (by index, in that order) of every record the
    // descriptor selects, in its order, as the records hold them, without making records: for
    // grouping or counting many records of which only a page is shown. `row` must not read
    // through this context while it runs. False when the read failed.
    bool visitValues(const ModelSchema &schema, const QList<int> &fields, const FetchDescriptor &descriptor,
                     const std::function<void(const QVariantList &row)> &row);
    bool visitValuesWhile(const ModelSchema &schema, const QList<int> &fields, const FetchDescriptor &descriptor,
                          const std::function<bool(const QVariantList &row)> &row);
    qint64 countRecords(const ModelSchema &schema, const std::optional<Predicate> &predicate, bool *ok = nullptr);
    // The texts of one field that more than one stored record holds (empty ones left out),
    // found by SQLite, over the field's index where it has one. What is pending is saved first
    // unless saves are held. None when the read failed.
    std::optional<QStringList> repeatedTexts(const ModelSchema &schema, int field);

    // Writes every pending change in one transaction. On failure nothing is written, the
    // changes stay pending, the error is logged and the autosave tries again after its delay;
    // until a save succeeds, further failures are neither logged nor told (saveFailed).
    bool save(QString *error = nullptr);
    bool hasChanges() const;
    // Records inserted and not yet saved (a save failed), which fetches do not see.
    template<typename T>
    QList<std::shared_ptr<T>> unsavedInserts() const
    {
        QList<std::shared_ptr<T>> out;
        for (const auto &record : m_inserted) {
            if (&record->schema() == &T::staticSchema())
                out << std::static_pointer_cast<T>(record);
        }
        return out;
    }
    QString lastError() const { return m_lastError; }
    // What kind of failure the last failed write was; none after a write that succeeded.
    StoreFailure lastFailure() const { return m_lastFailure; }

    // Discards every unsaved change: inserted records leave the context, deleted ones come
    // back, changed ones read their stored values again. False when a stored value could not
    // be read back (that record keeps its changed values, still pending).
    bool rollback();
    // The same for one record: its unsaved insertion, deletion or changes are taken back and every
    // other pending change stays. False when its stored values could not be read back.
    bool rollback(const std::shared_ptr<PersistentRecord> &record);
    // While held, nothing saves on its own (neither the timer nor a fetch), so a unit of
    // work ends in one explicit save or a rollback. Holds nest.
    void holdSaves();
    void releaseSaves();
    // Saves from here to `endBatch` form one transaction of the file: each still writes, so
    // fetches see it, but the file keeps them only when `endBatch(true)` commits. A failed
    // save meanwhile, or `endBatch(false)`, takes every change since `beginBatch` back, in
    // the file and in the records. `didSave` comes once, at the commit. Changes pending
    // before are saved first; false when that failed (no batch then). Batches do not nest.
    bool beginBatch();
    bool endBatch(bool keep);
    // Deletes every stored record of `schemas` by table, in one transaction (inside a batch,
    // with the batch), without reading them; their pending changes go with them. The records
    // held are told deleted and `didSave` names the models that lost records, as a save of the
    // deletions would. On failure the file and the records stay as they were, pending changes
    // too, and false comes back (the reason in `lastError`).
    bool deleteEveryRecord(const QList<const ModelSchema *> &schemas);
    bool inBatch() const { return m_batch.has_value(); }
    // A number kept in the store file under `name` (table "RecordNumber"): one above both the
    // last one taken and `floor`, written before it is returned, by a statement of its own
    // (inside a batch, with the batch), so numbers never repeat through any connection to the
    // file, nor after a crash. Writes no pending change. None when it could not be written
    // (the reason in `lastError`) or no number is left.
    // A number that cannot be written counts as a failed save for `saveFailed`.
    std::optional<qint64> takeNumber(const QString &name, qint64 floor);
    // A number for a record that may reach the file only with a later save: one taken as
    // `takeNumber` does, or, while the file cannot be written, one above every number handed
    // out here, which later numbers stay above. Such a number is safe while this context is
    // the only one numbering the model: the record that holds it is not in the file either,
    // and once saved it raises the counter at the next opening.
    std::optional<qint64> reserveNumber(const QString &name, qint64 floor);

    const QList<const ModelSchema *> &schemas() const { return m_schemas; }
    // Lets go of the records read so far: a later fetch makes them anew from the file, also
    // those someone still holds. For a context with no unsaved change; its statements stay.
    void forgetRecords();

signals:
    void recordInserted(PersistentRecord *record);
    void recordChanged(PersistentRecord *record, int field);
    void recordDeleted(PersistentRecord *record);
    // After a save that wrote something; `models` names the model types it inserted, changed or
    // deleted records of, so a view refreshes only for its own.
    void didSave(const QSet<QString> &models);
    void saveFailed(const QString &error);

private:
    friend class PersistentRecord;
    void noteChanged(PersistentRecord *record, int field);
    void scheduleAutosave();
    sqlite3_stmt *statement(const QString &sql);
    sqlite3_stmt *selectStatement(const ModelSchema &schema, const QStringList &columns,
                                  const FetchDescriptor &descriptor);
    sqlite3_stmt *insertStatement(const ModelSchema &schema);
    bool exec(const char *sql);
    QString dbError() const;
    bool reread(PersistentRecord &record);
    void undoBatch();
    // A write failed: the first failure after the file was writable is told (saveFailed).
    void noteWriteFailed();
    // Keeps why a write failed and takes it back: to `savepoint` inside a batch, whole outside.
    void rollBackFailedWrite(const QString &what, const char *savepoint);
    std::shared_ptr<PersistentRecord> materialise(const ModelSchema &schema, sqlite3_stmt *stmt,
                                                  QHash<qint64, std::weak_ptr<PersistentRecord>> &identities);
    // Drops the entries of records no one holds any more, once they may be half of `type`'s.
    void forgetUnheld(const QString &type, QHash<qint64, std::weak_ptr<PersistentRecord>> &identities);

    sqlite3 *m_db;
    QList<const ModelSchema *> m_schemas;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<const ModelSchema *, sqlite3_stmt *> m_insertStatements; // also in m_statements
    QHash<QString, QHash<qint64, std::weak_ptr<PersistentRecord>>> m_identity;
    QHash<QString, qsizetype> m_identityKept; // entries of a type after it was last looked through

    QList<std::shared_ptr<PersistentRecord>> m_inserted;
    QHash<PersistentRecord *, std::shared_ptr<PersistentRecord>> m_updatedRecords;
    QHash<PersistentRecord *, QSet<int>> m_updatedFields;
    QList<std::shared_ptr<PersistentRecord>> m_deleted;

    QTimer m_autosave;
    const int m_autosaveDelay;
    int m_savesHeld = 0;
    bool m_numbersReady = false;
    // What the saves of the open batch wrote, to take back when it does not commit.
    struct Batch
    {
        QList<std::shared_ptr<PersistentRecord>> inserted;
        QList<std::shared_ptr<PersistentRecord>> deleted;
        QList<std::shared_ptr<PersistentRecord>> updated;
        QSet<QString> touched;
        bool failed = false;
    };
    std::optional<Batch> m_batch;
    bool m_writable = true;
    QString m_lastError;
    StoreFailure m_lastFailure = StoreFailure::none;
    // The highest number handed out per name, written or reserved.
    QHash<QString, qint64> m_handedOut;
};
