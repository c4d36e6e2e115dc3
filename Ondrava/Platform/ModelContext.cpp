/*
 * Keeps records in memory in step with their SQLite rows. Changes made through insert, remove and
 * noteChanged gather in pending lists, and save writes them in one transaction, started by a
 * timer, by the application quitting, by the destructor or by a read that needs them in the file.
 * Reads go through an identity map from rowid to live record, so one row is met as one shared
 * object and its unsaved values win over those in the file. A batch wraps several saves in an
 * outer transaction and remembers what they did, so that undoing it can put the records back as
 * well as the rows. Prepared statements are cached by their text and live as long as the context.
 */
#include "ModelContext.h"

#include "StoreSql.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcStore, "ondrava.store")

using namespace StoreSql;

namespace {

// Uses the conversion that queries apply to their values, so a stored value and one it is compared
// with take the same form.
QVariant storedFieldValue(const FieldInfo &field, const QVariant &value)
{
    return QueryField(field).storedValue(value);
}

// Binds a record's field as stored. A record keeps its values canonical, so the common types
// bind without the conversions of the query path; texts are bound in place, since the record
// outlives the statement's step. Anything unexpected takes the general path.
void bindStored(sqlite3_stmt *stmt, int position, const FieldInfo &field, const QVariant &value)
{
    // The casts below read the variant's memory directly, so each is allowed only after the exact
    // type id has matched. A null value in an optional field has another type id and falls through
    // to the general path at the end.
    const int type = value.typeId();
    switch (field.type) {
    case FieldType::Text:
    case FieldType::OptionalText:
        if (type == QMetaType::QString) {
            static const char16_t empty[1] = {0};
            const QString &text = *static_cast<const QString *>(value.constData());
            // SQLite binds a null pointer as NULL, so an empty text gets the address of a static
            // zero unit and is stored as a text of length 0. The length is given in bytes, two for
            // each UTF-16 unit: "abc" passes 6.
            sqlite3_bind_text16(stmt, position, text.isEmpty() ? static_cast<const void *>(empty) : text.utf16(),
                                int(text.size() * 2), SQLITE_STATIC);
            return;
        }
        break;
    case FieldType::Integer:
    case FieldType::OptionalInteger:
        if (type == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, position, *static_cast<const qint64 *>(value.constData()));
            return;
        }
        break;
    case FieldType::Real:
    case FieldType::OptionalReal:
        if (type == QMetaType::Double) {
            sqlite3_bind_double(stmt, position, *static_cast<const double *>(value.constData()));
            return;
        }
        break;
    case FieldType::Boolean:
        if (type == QMetaType::Bool) {
            sqlite3_bind_int64(stmt, position, *static_cast<const bool *>(value.constData()) ? 1 : 0);
            return;
        }
        break;
    case FieldType::Time:
    case FieldType::OptionalTime:
        if (type == QMetaType::QDateTime) {
            const QDateTime &time = *static_cast<const QDateTime *>(value.constData());
            // Times are stored as milliseconds since the epoch. An invalid time has no such number
            // and is left to the general path.
            if (time.isValid()) {
                sqlite3_bind_int64(stmt, position, time.toMSecsSinceEpoch());
                return;
            }
        }
        break;
    case FieldType::TextList:
        break;
    }
    bindValue(stmt, position, storedFieldValue(field, value));
}

} // namespace

// The connection is used but not closed here, so it has to outlive the context, whose destructor
// still writes through it.
ModelContext::ModelContext(sqlite3 *db, QList<const ModelSchema *> schemas, ContextOptions options, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_schemas(std::move(schemas))
    , m_autosaveDelay(options.autosaveDelayMs)
{
    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, [this] {
        // A shot that falls while saves are held is dropped; releaseSaves starts the timer again
        // for whatever is pending.
        if (m_savesHeld == 0)
            save();
    });
    // There may be no application object. The save at quitting ignores a hold, since the event
    // loop that would run a later one is ending.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { save(); });
}

ModelContext::~ModelContext()
{
    // The last save comes before the statements are finalised, because it runs on them.
    if (hasChanges())
        save();
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
}

// Ignores null and a record that already belongs to a context, so a record cannot be queued twice.
// The list holds a strong reference, which keeps the record alive until it is written even if the
// caller lets go.
void ModelContext::insert(const std::shared_ptr<PersistentRecord> &record)
{
    if (!record || record->m_context)
        return;
    record->m_context = this;
    record->m_deleted = false;
    m_inserted << record;
    emit recordInserted(record.get());
    scheduleAutosave();
}

void ModelContext::remove(const std::shared_ptr<PersistentRecord> &record)
{
    if (!record || record->m_context != this || record->m_deleted)
        return;
    record->m_deleted = true;
    // A record still waiting to be inserted has nothing in the file to delete: it is dropped from
    // the list and leaves the context at once. One with a row keeps its context until the delete
    // is saved, so that a rollback can bring it back.
    if (m_inserted.removeOne(record)) {
        record->m_context = nullptr;
    } else {
        // Pending updates are dropped with the row they were meant for. Rolling the deletion back
        // therefore has to read the values from the file again.
        m_updatedRecords.remove(record.get());
        m_updatedFields.remove(record.get());
        m_deleted << record;
    }
    emit recordDeleted(record.get());
    scheduleAutosave();
}

void ModelContext::noteChanged(PersistentRecord *record, int field)
{
    // Only a record with a row needs an update: a storage key of 0 means it has none yet, and its
    // insert will write the values it holds by then. The strong reference taken here keeps an
    // edited record alive until the save, so the record has to be owned by a shared pointer.
    if (!record->m_deleted && record->m_storageKey != 0) {
        m_updatedRecords.insert(record, record->shared_from_this());
        // Fields are gathered as a set, so a field changed ten times is written once, with its
        // last value.
        m_updatedFields[record].insert(field);
    }
    emit recordChanged(record, field);
    scheduleAutosave();
}

// Holds nest: each needs its own releaseSaves, and the last release lets saves run again. They
// stop the timer and the reads from saving, while a direct call to save still writes.
void ModelContext::holdSaves()
{
    ++m_savesHeld;
}

void ModelContext::releaseSaves()
{
    if (m_savesHeld > 0 && --m_savesHeld == 0 && hasChanges())
        scheduleAutosave();
}

// Takes back the pending changes by undoing the three lists in turn. Each list is copied and
// cleared before signals go out, so a listener that makes new changes does not alter the list
// being walked, and its changes are not thrown away with the old ones.
bool ModelContext::rollback()
{
    bool ok = true;
    const auto inserted = m_inserted;
    m_inserted.clear();
    for (const auto &record : inserted) {
        record->m_context = nullptr;
        record->m_deleted = true;
        emit recordDeleted(record.get());
    }
    const auto deleted = m_deleted;
    m_deleted.clear();
    for (const auto &record : deleted) {
        record->m_deleted = false;
        emit recordInserted(record.get());
    }
    const auto updated = m_updatedRecords;
    const auto fields = m_updatedFields;
    m_updatedRecords.clear();
    m_updatedFields.clear();
    for (auto it = updated.begin(); it != updated.end(); ++it) {
        const std::shared_ptr<PersistentRecord> &record = it.value();
        // A record whose row cannot be read keeps its changed values, so it goes back on the
        // pending lists with the same fields, and the result is false.
        if (!reread(*record)) {
            ok = false;
            m_updatedRecords.insert(it.key(), record);
            m_updatedFields.insert(it.key(), fields.value(it.key()));
            continue;
        }
        // Listeners are told only once the whole record has its stored values again, for the
        // fields that had been changed.
        for (int field : fields.value(it.key()))
            emit recordChanged(record.get(), field);
    }
    if (!hasChanges())
        m_autosave.stop();
    return ok;
}

// Undoes one record, which sits in at most one of the three lists: remove takes a record out of
// the inserted or updated ones. A null record, or one with nothing pending, counts as success.
bool ModelContext::rollback(const std::shared_ptr<PersistentRecord> &record)
{
    if (!record)
        return true;
    bool ok = true;
    if (m_inserted.removeOne(record)) {
        record->m_context = nullptr;
        record->m_deleted = true;
        emit recordDeleted(record.get());
    } else if (m_deleted.removeOne(record)) {
        record->m_deleted = false;
        // Values changed before the deletion are taken back too.
        ok = reread(*record);
        emit recordInserted(record.get());
    } else if (m_updatedRecords.contains(record.get())) {
        // The field set is copied first, because the entry is removed before the signals that need
        // it are sent.
        const QSet<int> fields = m_updatedFields.value(record.get());
        if (reread(*record)) {
            m_updatedRecords.remove(record.get());
            m_updatedFields.remove(record.get());
            for (int field : fields)
                emit recordChanged(record.get(), field);
        } else {
            ok = false;
        }
    }
    if (!hasChanges())
        m_autosave.stop();
    return ok;
}

bool ModelContext::hasChanges() const
{
    return !m_inserted.isEmpty() || !m_updatedRecords.isEmpty() || !m_deleted.isEmpty();
}

void ModelContext::scheduleAutosave()
{
    // A running timer is not started again, so a steady stream of changes cannot push the save
    // back: it comes one delay after the first change. A delay of 0 or less turns timed saves off.
    if (m_autosaveDelay > 0 && !m_autosave.isActive())
        // Also while the file cannot be written: what waits reaches it as soon as there is room
        // again (a full disk cleared), not seconds later or with the next change.
        m_autosave.start(m_autosaveDelay);
}

// Returns a statement ready to bind, owned by the cache and not to be finalised by the caller. A
// cached one is reset and its bindings cleared so that no value of the last use remains. Asking
// for the same text again while a caller is still stepping it would restart that caller's query.
sqlite3_stmt *ModelContext::statement(const QString &sql)
{
    if (sqlite3_stmt *cached = m_statements.value(sql)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        qCWarning(lcStore) << "prepare failed:" << dbError() << sql;
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.insert(sql, stmt);
    return stmt;
}

// A second cache, keyed by the schema's address, spares building the column list and hashing the
// long text for each inserted record. The statement still belongs to the cache by text, so the
// destructor finalises it once.
sqlite3_stmt *ModelContext::insertStatement(const ModelSchema &schema)
{
    if (sqlite3_stmt *cached = m_insertStatements.value(&schema)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    QStringList columns, marks;
    for (const FieldInfo &f : schema.fields) {
        columns << quoted(f.name);
        marks << QStringLiteral("?");
    }
    sqlite3_stmt *stmt = statement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quoted(schema.typeName), columns.join(u','), marks.join(u',')));
    if (stmt)
        m_insertStatements.insert(&schema, stmt);
    return stmt;
}

// Hands out the next number of a named series, above both the stored value and `floor`, and
// records it in the table in the same statement. Empty means either a failed write, noted in the
// last failure, or a series that has reached the largest 64-bit integer.
std::optional<qint64> ModelContext::takeNumber(const QString &name, qint64 floor)
{
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    auto fail = [&] {
        m_lastError = QStringLiteral("record number: ") + dbError();
        m_lastFailure = storeFailureOf(sqlite3_errcode(m_db));
        qCWarning(lcStore) << "cannot take a record number:" << m_lastError;
        noteWriteFailed();
        return std::nullopt;
    };
    if (!m_numbersReady) {
        if (!exec("CREATE TABLE IF NOT EXISTS \"RecordNumber\" (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"))
            return fail();
        m_numbersReady = true;
    }
    // Numbers already given out in this process raise the floor. If a batch is undone, its row in
    // the table goes back to an older value, but the number may already be in use.
    floor = std::max<qint64>({floor, 0, m_handedOut.value(name)});
    // At the largest integer, adding 1 in SQLite would overflow into a floating-point value, so
    // the series ends here.
    if (floor >= kLast)
        return std::nullopt;
    // With a floor of 5, a new name gets 6, a stored 3 becomes max(3, 5) + 1 = 6, and a stored 9
    // becomes 10. A series at its end matches no row in the WHERE clause, so the statement
    // finishes without returning one.
    sqlite3_stmt *stmt = statement(QStringLiteral("INSERT INTO \"RecordNumber\" (name, value) VALUES (?1, ?2 + 1) "
                                                  "ON CONFLICT (name) DO UPDATE SET value = max(value, ?2) + 1 "
                                                  "WHERE value < 9223372036854775807 RETURNING value"));
    if (!stmt)
        return fail();
    const QByteArray key = name.toUtf8();
    sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, floor);
    std::optional<qint64> number;
    int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
        number = sqlite3_column_int64(stmt, 0);
        // The returned row comes before the statement has finished. The second step runs it to its
        // end, and only a result of done there means that the number was written.
        step = sqlite3_step(stmt);
    }
    if (step != SQLITE_DONE) {
        fail();
        number.reset();
    }
    // Reset at once: a statement left open would keep its transaction.
    sqlite3_reset(stmt);
    if (step == SQLITE_DONE && !number)
        qCWarning(lcStore) << "no record number left for" << name;
    if (number)
        m_handedOut[name] = std::max(m_handedOut.value(name), *number);
    return number;
}

// Like takeNumber, but a store that cannot be written does not stop it: the number then comes from
// memory. If 7 was the last handed out and the floor is 5, it gives 8, and remembers it so that
// the next number taken from the table is at least 9.
std::optional<qint64> ModelContext::reserveNumber(const QString &name, qint64 floor)
{
    if (const auto number = takeNumber(name, floor))
        return number;
    if (m_lastFailure == StoreFailure::none)
        return std::nullopt; // no number left
    const qint64 above = std::max<qint64>({floor, 0, m_handedOut.value(name)});
    if (above >= std::numeric_limits<qint64>::max())
        return std::nullopt;
    m_handedOut[name] = above + 1;
    return above + 1;
}

// The error text and code are read before anything else runs, since the rollback's own statements
// would replace them. Within a batch only the savepoint is undone, and the outer transaction lives
// on. `savepoint` has to be the name the caller opened.
void ModelContext::rollBackFailedWrite(const QString &what, const char *savepoint)
{
    m_lastError = what + QStringLiteral(": ") + dbError();
    m_lastFailure = storeFailureOf(sqlite3_errcode(m_db));
    if (m_batch) {
        exec((QByteArray("ROLLBACK TO ") + savepoint).constData());
        // ROLLBACK TO undoes the work but leaves the savepoint open; releasing it takes it off the
        // stack.
        exec((QByteArray("RELEASE ") + savepoint).constData());
    } else {
        exec("ROLLBACK");
    }
}

// Emits only on the change from writable to not writable, so retries during one spell do not
// repeat the signal.
void ModelContext::noteWriteFailed()
{
    const bool wasWritable = std::exchange(m_writable, false);
    if (wasWritable)
        emit saveFailed(m_lastError);
}

bool ModelContext::exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString ModelContext::dbError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

// Writes the pending changes all together or not at all. The lists, the identity map and the
// records' contexts are touched only after the transaction has ended well, so after a failure the
// next try finds the same work waiting.
bool ModelContext::save(QString *error)
{
    if (!hasChanges()) {
        // Nothing is left unwritten (the failed changes were taken back), so nothing to warn about;
        // after a failed spell the listeners still learn that the store takes writes again.
        const bool recovered = !m_writable;
        m_writable = true;
        if (recovered && !m_batch)
            emit didSave({});
        return true;
    }
    m_autosave.stop();

    QList<std::pair<PersistentRecord *, qint64>> assigned;
    auto fail = [&](const QString &what) {
        rollBackFailedWrite(what, "batch_save");
        // A batch with one failed save is marked, and endBatch will then undo it rather than
        // commit a part.
        if (m_batch)
            m_batch->failed = true;
        // Rows inserted before the failure are gone again, so their records get back the keys they
        // had; a kept key would point at no row or, later, at another record's.
        for (const auto &[record, key] : assigned)
            record->m_storageKey = key;
        // Told once per spell in which nothing can be written; the tries that follow are quiet.
        if (m_writable)
            qCWarning(lcStore) << "save failed, changes kept for the next try:" << m_lastError;
        else
            qCDebug(lcStore) << "save failed again:" << m_lastError;
        if (error)
            *error = m_lastError;
        // Comes after the log lines above, which read the writable flag that this call clears.
        noteWriteFailed();
        scheduleAutosave();
        return false;
    };

    // BEGIN IMMEDIATE takes the writer's lock at the start, so a busy database shows here and not
    // halfway through the changes. A batch already holds that lock and needs only a savepoint.
    if (!exec(m_batch ? "SAVEPOINT batch_save" : "BEGIN IMMEDIATE"))
        return fail(QStringLiteral("begin"));

    // Deletes run before updates and inserts, so where a column is unique, a value held by a
    // deleted row is free when another row takes it.
    for (const auto &record : std::as_const(m_deleted)) {
        const ModelSchema &schema = record->schema();
        sqlite3_stmt *stmt = statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(schema.typeName)));
        if (!stmt)
            return fail(QStringLiteral("delete"));
        sqlite3_bind_int64(stmt, 1, record->m_storageKey);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return fail(QStringLiteral("delete ") + schema.typeName);
    }

    for (auto it = m_updatedFields.cbegin(); it != m_updatedFields.cend(); ++it) {
        PersistentRecord *record = it.key();
        const ModelSchema &schema = record->schema();
        QList<int> fields = it.value().values();
        // A set has no fixed order. Sorting gives the same SQL text for the same fields, {3, 1} or
        // {1, 3}, so the cached statement is found again.
        std::sort(fields.begin(), fields.end());
        QStringList sets;
        for (int f : fields)
            sets << quoted(schema.fields.at(f).name) + QStringLiteral(" = ?");
        sqlite3_stmt *stmt = statement(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                           .arg(quoted(schema.typeName), sets.join(QStringLiteral(", "))));
        if (!stmt)
            return fail(QStringLiteral("update"));
        int position = 1;
        for (int f : fields)
            bindStored(stmt, position++, schema.fields.at(f), record->m_values.at(f));
        // The rowid follows the last field: with two changed fields they take positions 1 and 2,
        // and the rowid 3.
        sqlite3_bind_int64(stmt, position, record->m_storageKey);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return fail(QStringLiteral("update ") + schema.typeName);
    }

    for (const auto &record : std::as_const(m_inserted)) {
        const ModelSchema &schema = record->schema();
        sqlite3_stmt *stmt = insertStatement(schema);
        if (!stmt)
            return fail(QStringLiteral("insert"));
        for (int i = 0; i < schema.fields.size(); ++i)
            bindStored(stmt, i + 1, schema.fields.at(i), record->m_values.at(i));
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return fail(QStringLiteral("insert ") + schema.typeName);
        // The old key is noted before it is overwritten, for the failure path. The new rowid has
        // to be read right after the step, since the next insert on this connection replaces it.
        assigned.append({record.get(), record->m_storageKey});
        record->m_storageKey = sqlite3_last_insert_rowid(m_db);
    }

    if (!exec(m_batch ? "RELEASE batch_save" : "COMMIT"))
        return fail(QStringLiteral("commit"));

    // The names of the changed types are gathered while the lists still hold the records; they are
    // cleared below.
    QSet<QString> touched;
    for (const auto &record : std::as_const(m_deleted))
        touched.insert(record->schema().typeName);
    for (const auto &record : std::as_const(m_inserted))
        touched.insert(record->schema().typeName);
    for (auto it = m_updatedFields.cbegin(); it != m_updatedFields.cend(); ++it)
        touched.insert(it.key()->schema().typeName);

    const ModelSchema *lastSchema = nullptr;
    QHash<qint64, std::weak_ptr<PersistentRecord>> *identities = nullptr;
    for (const auto &record : std::as_const(m_inserted)) {
        // Records of one type often come in a row, so the map of the type is looked up only when
        // the schema changes.
        if (&record->schema() != lastSchema) {
            lastSchema = &record->schema();
            identities = &m_identity[lastSchema->typeName];
        }
        identities->insert(record->m_storageKey, record);
    }
    for (const auto &record : std::as_const(m_deleted)) {
        m_identity[record->schema().typeName].remove(record->m_storageKey);
        record->m_context = nullptr;
    }
    // The batch takes strong references to what this save wrote. undoBatch needs them to restore
    // the records, and listeners hear of the save only when the batch commits.
    if (m_batch) {
        m_batch->inserted << m_inserted;
        m_batch->deleted << m_deleted;
        for (const auto &record : std::as_const(m_updatedRecords))
            m_batch->updated << record;
        m_batch->touched.unite(touched);
    }
    m_inserted.clear();
    m_deleted.clear();
    m_updatedRecords.clear();
    m_updatedFields.clear();
    m_lastError.clear();
    m_lastFailure = StoreFailure::none;
    m_writable = true;
    if (!m_batch)
        emit didSave(touched);
    return true;
}

// Batches do not nest. Changes pending from before are saved first, in a transaction of their own,
// so undoing the batch does not take them back; if they cannot be written, no batch starts.
bool ModelContext::beginBatch()
{
    if (m_batch)
        return false;
    if (hasChanges() && !save())
        return false;
    if (!exec("BEGIN IMMEDIATE")) {
        m_lastError = QStringLiteral("begin: ") + dbError();
        return false;
    }
    m_batch = Batch(); // not emplace(): clang sees the nested type as not default-constructible here
    return true;
}

bool ModelContext::endBatch(bool keep)
{
    if (!m_batch)
        return false;
    if (keep && !m_batch->failed && hasChanges())
        save();
    // Checked a second time because the save just above may have marked the batch as failed.
    if (keep && !m_batch->failed) {
        if (exec("COMMIT")) {
            const QSet<QString> touched = m_batch->touched;
            // The batch is cleared before the signal, so a listener that saves or begins a batch
            // of its own does not run into the finished one.
            m_batch.reset();
            if (!touched.isEmpty())
                emit didSave(touched);
            return true;
        }
        m_lastError = QStringLiteral("commit: ") + dbError();
        qCWarning(lcStore) << "batch not written:" << m_lastError;
    }
    undoBatch();
    return false;
}

// Empties the tables with one statement each, then brings the pending lists and the live records
// into line. Within a batch, the records that had rows are kept for undoBatch to bring back.
bool ModelContext::deleteEveryRecord(const QList<const ModelSchema *> &schemas)
{
    auto fail = [&](const QString &what) {
        rollBackFailedWrite(what, "delete_every");
        qCWarning(lcStore) << "records not deleted, the store stays as it was:" << m_lastError;
        noteWriteFailed();
        return false;
    };
    if (!exec(m_batch ? "SAVEPOINT delete_every" : "BEGIN IMMEDIATE"))
        return fail(QStringLiteral("begin"));
    QSet<QString> touched;
    for (const ModelSchema *schema : schemas) {
        if (!exec(QStringLiteral("DELETE FROM %1").arg(quoted(schema->typeName)).toUtf8().constData()))
            return fail(QStringLiteral("delete ") + schema->typeName);
        if (sqlite3_changes(m_db) > 0)
            touched.insert(schema->typeName);
    }
    if (!exec(m_batch ? "RELEASE delete_every" : "COMMIT"))
        return fail(QStringLiteral("commit"));

    // The file is written; the records follow it. Everything is settled before anyone is told,
    // so a listener that reads finds the store as the file has it.
    const QSet<const ModelSchema *> wiped(schemas.cbegin(), schemas.cend());
    // Schemas are compared by address, so callers have to pass the same schema objects that the
    // records refer to.
    const auto isWiped = [&](const std::shared_ptr<PersistentRecord> &record) {
        return wiped.contains(&record->schema());
    };
    QList<std::shared_ptr<PersistentRecord>> told;
    for (const auto &record : std::as_const(m_inserted)) {
        if (!isWiped(record))
            continue;
        record->m_context = nullptr;
        record->m_deleted = true;
        touched.insert(record->schema().typeName);
        told << record;
    }
    m_inserted.removeIf(isWiped);
    // These records were announced as deleted when remove was called, so they are not told again.
    // Clearing their context also makes the walk over the identity map below pass them by.
    m_deleted.removeIf([&](const std::shared_ptr<PersistentRecord> &record) {
        if (!isWiped(record))
            return false;
        record->m_context = nullptr;
        if (m_batch)
            m_batch->deleted << record;
        return true;
    });
    m_updatedRecords.removeIf([&](decltype(m_updatedRecords)::iterator it) { return isWiped(it.value()); });
    for (auto it = m_updatedFields.begin(); it != m_updatedFields.end();)
        it = wiped.contains(&it.key()->schema()) ? m_updatedFields.erase(it) : std::next(it);
    for (const ModelSchema *schema : schemas) {
        const auto identities = m_identity.take(schema->typeName);
        // The size kept for this type's map goes with the map; otherwise the next sweep of expired
        // entries would wait for the old size to double.
        m_identityKept.remove(schema->typeName);
        for (const auto &weak : identities) {
            const auto record = weak.lock();
            // Passes over entries whose record nobody holds any more and records that have already
            // left the context.
            if (!record || record->m_context != this)
                continue;
            record->m_context = nullptr;
            record->m_deleted = true;
            if (m_batch)
                m_batch->deleted << record;
            told << record;
        }
    }
    m_lastError.clear();
    m_lastFailure = StoreFailure::none;
    m_writable = true;
    if (!hasChanges())
        m_autosave.stop();
    if (m_batch)
        m_batch->touched.unite(touched);
    for (const auto &record : std::as_const(told))
        emit recordDeleted(record.get());
    if (!m_batch && !touched.isEmpty())
        emit didSave(touched);
    return true;
}

// Undoes the file first and then the records, from the lists the saves left in the batch: created
// records leave the context, deleted ones return, updated ones are read again.
void ModelContext::undoBatch()
{
    // Unsaved changes first, while the batch's rows are still there to read them back from.
    rollback();
    exec("ROLLBACK");
    // The batch is moved out and cleared before any signal, so a save set off by a listener opens
    // a normal transaction and not a savepoint in one that has ended.
    Batch batch = std::move(*m_batch);
    m_batch.reset();
    QSet<PersistentRecord *> created;
    for (const auto &record : std::as_const(batch.inserted)) {
        created.insert(record.get());
        m_identity[record->schema().typeName].remove(record->m_storageKey);
        // The row is gone, so the key returns to 0, the mark of a record without one.
        record->m_storageKey = 0;
        if (record->m_deleted)
            continue; // inserted and deleted again in the batch: already gone
        record->m_context = nullptr;
        record->m_deleted = true;
        emit recordDeleted(record.get());
    }
    for (const auto &record : std::as_const(batch.deleted)) {
        // A record both created and deleted within the batch had no row before it, so there is
        // nothing to bring back.
        if (created.contains(record.get()))
            continue;
        record->m_context = this;
        record->m_deleted = false;
        m_identity[record->schema().typeName].insert(record->m_storageKey, record);
        reread(*record);
        emit recordInserted(record.get());
    }
    for (const auto &record : std::as_const(batch.updated)) {
        if (created.contains(record.get()) || record->m_deleted)
            continue;
        if (reread(*record))
            for (int field = 0; field < record->schema().fields.size(); ++field)
                emit recordChanged(record.get(), field);
    }
}

// Reads a record's row back over its values, by rowid. False means that the row is gone or the
// query failed, and the values are then left as they were.
bool ModelContext::reread(PersistentRecord &record)
{
    const ModelSchema &schema = record.schema();
    QStringList columns;
    for (const FieldInfo &f : schema.fields)
        columns << quoted(f.name);
    sqlite3_stmt *stmt =
        statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(u','), quoted(schema.typeName)));
    bool restored = false;
    if (stmt) {
        sqlite3_bind_int64(stmt, 1, record.m_storageKey);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < schema.fields.size(); ++i)
                record.m_values[i] = readColumn(schema.fields.at(i), stmt, i);
            restored = true;
        }
        sqlite3_reset(stmt);
    }
    return restored;
}

// Turns the current row into a record. A live record for the same rowid is returned as it is,
// without reading the row's columns, so unsaved changes survive a fetch and all holders share one
// object.
std::shared_ptr<PersistentRecord> ModelContext::materialise(const ModelSchema &schema, sqlite3_stmt *stmt,
                                                            QHash<qint64, std::weak_ptr<PersistentRecord>> &identities)
{
    const qint64 key = sqlite3_column_int64(stmt, 0);
    if (auto existing = identities.value(key).lock())
        return existing;
    std::shared_ptr<PersistentRecord> record = schema.make();
    for (int i = 0; i < schema.fields.size(); ++i)
        record->m_values[i] = readColumn(schema.fields.at(i), stmt, i + 1);
    record->m_storageKey = key;
    record->m_context = this;
    identities.insert(key, record);
    // Runs while `record` still holds the new object, so its own entry cannot count as expired.
    forgetUnheld(schema.typeName, identities);
    return record;
}

// Empties the identity map without touching the records. A later fetch makes a new object for a
// row even if an older one is still held somewhere.
void ModelContext::forgetRecords()
{
    m_identity.clear();
    m_identityKept.clear();
}

void ModelContext::forgetUnheld(const QString &type, QHash<qint64, std::weak_ptr<PersistentRecord>> &identities)
{
    // A record made by make_shared keeps its memory while a weak pointer to it lives: an entry
    // kept for every record ever read held years of messages once read. Looked through when
    // the map has doubled, so each read pays a share of it.
    constexpr qsizetype kFreeEntries = 1024;
    // With nothing kept, the first sweep comes at 1024 entries. If 300 of them are still alive,
    // the next comes at 2 * 300 + 1024 = 1624, so a small map is not swept at every read.
    qsizetype &kept = m_identityKept[type];
    if (identities.size() < 2 * kept + kFreeEntries)
        return;
    identities.removeIf([](QHash<qint64, std::weak_ptr<PersistentRecord>>::iterator it) { return it.value().expired(); });
    kept = identities.size();
}

// The query of a fetch, prepared and bound: rowid first (the table's own key, so that no model
// field name can clash with it), then `columns`.
sqlite3_stmt *ModelContext::selectStatement(const ModelSchema &schema, const QStringList &columns,
                                            const FetchDescriptor &descriptor)
{
    QVariantList bindings;
    sqlite3_stmt *stmt = statement(selectText(schema, columns, descriptor, &bindings));
    if (!stmt)
        return nullptr;
    for (int i = 0; i < bindings.size(); ++i)
        bindValue(stmt, i + 1, bindings.at(i));
    return stmt;
}

// An empty list can mean no match or a failed query; `ok` tells them apart and turns true only
// after the last row was read.
QList<std::shared_ptr<PersistentRecord>> ModelContext::fetchRecords(const ModelSchema &schema,
                                                                    const FetchDescriptor &descriptor, bool *ok)
{
    if (ok)
        *ok = false;
    // Pending changes go first, so that a fetch sees what was inserted or changed.
    if (hasChanges() && m_savesHeld == 0)
        save();

    QStringList columns;
    for (const FieldInfo &f : schema.fields)
        columns << quoted(f.name);
    sqlite3_stmt *stmt = selectStatement(schema, columns, descriptor);
    if (!stmt)
        return {};

    QList<std::shared_ptr<PersistentRecord>> out;
    // The reference is taken after the save above, which may add types to the outer map and so
    // move its entries.
    auto &identities = m_identity[schema.typeName];
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto record = materialise(schema, stmt, identities);
        // A record removed but not yet saved, because saves are held or the last one failed, still
        // has its row; it is left out here.
        if (!record->m_deleted)
            out << record;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        qCWarning(lcStore) << "fetch failed:" << dbError();
        return {};
    }
    if (ok)
        *ok = true;
    return out;
}

// Lists the texts found in more than one row, each once, with NULL and empty ones left out: "a",
// "a", "b", "" gives "a". The result is missing, not empty, when the field index is out of range
// or the query fails.
std::optional<QStringList> ModelContext::repeatedTexts(const ModelSchema &schema, int field)
{
    if (field < 0 || field >= schema.fields.size())
        return std::nullopt;
    if (hasChanges() && m_savesHeld == 0)
        save();
    const QString column = quoted(schema.fields.at(field).name);
    sqlite3_stmt *stmt = statement(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 != '' GROUP BY %1 HAVING COUNT(*) > 1")
                                       .arg(column, quoted(schema.typeName)));
    if (!stmt)
        return std::nullopt;
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        qCWarning(lcStore) << "fetch failed:" << dbError();
        return std::nullopt;
    }
    return out;
}

// The wrapper answers true for each row, so the visit runs to the end of the result.
bool ModelContext::visitValues(const ModelSchema &schema, const QList<int> &fields, const FetchDescriptor &descriptor,
                               const std::function<void(const QVariantList &row)> &visit)
{
    return visitValuesWhile(schema, fields, descriptor, [&visit](const QVariantList &row) {
        visit(row);
        return true;
    });
}

// Reads chosen fields without making records, which spares the objects and the identity entries of
// a full fetch. The row is reused, so a visitor that wants to keep values has to copy them. The
// filter and the order work on the file's values, even where a live record then supplies newer
// ones.
bool ModelContext::visitValuesWhile(const ModelSchema &schema, const QList<int> &fields, const FetchDescriptor &descriptor,
                                    const std::function<bool(const QVariantList &row)> &visit)
{
    if (hasChanges() && m_savesHeld == 0)
        save();

    QStringList columns;
    for (int field : fields) {
        // The indices are checked before any SQL is built; one that is out of range ends the call
        // before the visitor has seen a row.
        if (field < 0 || field >= schema.fields.size()) {
            qCWarning(lcStore) << "no field" << field << "in" << schema.typeName;
            return false;
        }
        columns << quoted(schema.fields.at(field).name);
    }
    sqlite3_stmt *stmt = selectStatement(schema, columns, descriptor);
    if (!stmt)
        return false;

    const auto &identities = m_identity[schema.typeName];
    // One row, written over for each record.
    QVariantList row(fields.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // A record already made may hold changes not saved yet (or be deleted): its values win.
        const auto made = identities.constFind(sqlite3_column_int64(stmt, 0));
        const auto existing = made != identities.constEnd() ? made->lock() : nullptr;
        if (existing) {
            if (existing->m_deleted)
                continue;
            for (int i = 0; i < fields.size(); ++i)
                row[i] = existing->m_values.at(fields.at(i));
        } else {
            for (int i = 0; i < fields.size(); ++i)
                row[i] = readColumn(schema.fields.at(fields.at(i)), stmt, i + 1);
        }
        // Stopping early leaves the last result at "row", which the check below accepts as
        // success. The reset ends the unfinished read, which would otherwise stay open on the
        // connection.
        if (!visit(row))
            break;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        qCWarning(lcStore) << "fetch failed:" << dbError();
        return false;
    }
    return true;
}

// Counts rows in the file, so changes waiting under a hold are not included. A failure also
// returns 0, and `ok` tells it from a true count of none.
qint64 ModelContext::countRecords(const ModelSchema &schema, const std::optional<Predicate> &predicate, bool *ok)
{
    if (ok)
        *ok = false;
    if (hasChanges() && m_savesHeld == 0)
        save();
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(schema.typeName));
    QVariantList bindings;
    if (predicate) {
        sql += QStringLiteral(" WHERE ") + predicate->sql();
        bindings = predicate->bindings();
    }
    sqlite3_stmt *stmt = statement(sql);
    if (!stmt)
        return 0;
    for (int i = 0; i < bindings.size(); ++i)
        bindValue(stmt, i + 1, bindings.at(i));
    qint64 n = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        n = sqlite3_column_int64(stmt, 0);
        if (ok)
            *ok = true;
    }
    sqlite3_reset(stmt);
    return n;
}
