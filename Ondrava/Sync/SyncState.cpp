/*
 * Keeps a device's sync bookkeeping in an SQLite file: the shadow of each record's last known
 * fields, field clocks, tombstones, the queue of outgoing ops, seen ids, peers, the roster and
 * blobs. prepare lends out cached statements and release takes them back; run, query and single
 * are layers over that pair. Changes that belong together go through transaction, which on failure
 * also drops the in-memory caches, since they may describe rows that were rolled back. Texts of
 * sealed entities pass sealText on the way in and openText on the way out. Failures come back as
 * false, null or nullopt, mostly with the reason in m_error.
 */
#include "SyncState.h"

#include "LogCheckpointer.h"
#include "OwnerOnly.h"
#include "SealedBox.h"
#include "ShadowDigest.h"
#include "SecretStore.h"
#include "SyncEntities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <QMap>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace {

// The state key is looked up under this service and account. With another name the keyring would
// report no key, stateKey would make a new one, and rows sealed before would no longer open.
const QString keyService = QStringLiteral("ai.ondrava.sync");
const QString keyAccount = QStringLiteral("state_key");
// Marks a stored text as a base64 box. The SQL further down spells the same mark as 'sealed:%', so
// the two must change together. JSON objects and arrays begin with a brace or a bracket and cannot
// be mistaken for it.
const QByteArray sealedPrefix = QByteArrayLiteral("sealed:");
// Set once no row of the shadow is of its earlier form.
const QString compactShadowKey = QStringLiteral("shadow.compact");
// Set once no row holds a long text that a digest stands for now.
const QString digestedShadowKey = QStringLiteral("shadow.digests");
// Time budget of one compactShadow call. It is looked at between rows, so a call can run over by
// the time one row takes.
constexpr qint64 kCompactSliceMs = 8;

QString syncStateText(const char *text)
{
    return QCoreApplication::translate("SyncState", text);
}

// The text is asked for before its length, because fetching it may convert the value and change
// the byte count. The bytes are copied, since SQLite's buffer ends with the next step or reset.
// SQL NULL gives an empty array.
QByteArray columnBytes(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    return QByteArray(text, sqlite3_column_bytes(stmt, column));
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(columnBytes(stmt, column));
}

// Nullopt when the query failed, an empty list when no row matched; callers pass that difference
// on.
std::optional<QStringList> firstColumn(SyncState &state, const QString &sql, const QStringList &params)
{
    const auto rows = state.query(sql, params);
    if (!rows)
        return std::nullopt;
    QStringList out;
    out.reserve(rows->size());
    for (const auto &row : *rows)
        out << row.value(0);
    return out;
}

std::optional<qint64> readCount(const QString &text)
{
    return SyncValue::string(text).intValue();
}

// Which rows read as ops, the rule of the count: the text is JSON with the four fields.
const char *readableOpSql = "json_valid(op) AND json_type(op, '$.e') = 'text' AND json_type(op, '$.id') = 'text' "
                            "AND json_type(op, '$.u') = 'text' AND json_type(op, '$.h') = 'text'";

// The outbox keeps its count by entity in step with every insert and delete, so the detail
// sheet reads a handful of rows instead of parsing the queue. Rows without an entity (written
// before the column, or not by the writer) are few and are read the old way.
const char *outboxCountScript =
    "CREATE TABLE IF NOT EXISTS outbox_count(e TEXT PRIMARY KEY, n INTEGER NOT NULL);\n"
    "CREATE TRIGGER IF NOT EXISTS outbox_counted AFTER INSERT ON outbox WHEN NEW.e IS NOT NULL BEGIN "
    "INSERT INTO outbox_count(e, n) VALUES(NEW.e, 1) ON CONFLICT(e) DO UPDATE SET n = n + 1; END;\n"
    "CREATE TRIGGER IF NOT EXISTS outbox_uncounted AFTER DELETE ON outbox WHEN OLD.e IS NOT NULL BEGIN "
    "UPDATE outbox_count SET n = n - 1 WHERE e = OLD.e; END;\n"
    "CREATE INDEX IF NOT EXISTS outbox_without_entity ON outbox(seq) WHERE e IS NULL;";

} // namespace

// Called by open after the table script. CREATE TABLE IF NOT EXISTS leaves an outbox from before
// the e column as it is, so the column list is asked which form the table has. On a table that has
// the column the script runs again and finds its parts in place.
bool SyncState::prepareOutboxCount()
{
    const auto column = query(QStringLiteral("SELECT 1 FROM pragma_table_info('outbox') WHERE name = 'e'"));
    if (!column)
        return false;
    if (!column->isEmpty())
        return exec(outboxCountScript);
    // An outbox of an earlier version: its readable plain rows get their entity and count.
    return transaction([&] {
        // The order matters. The column must exist before the triggers and the index that name it.
        // The UPDATE fires neither trigger, as they watch inserts and deletes, so the counts are
        // built from the rows at the end, into an emptied table. Sealed rows keep a NULL entity
        // and are left to outboxCounts. Three plain ops of one entity and one sealed op give a
        // single count row of 3.
        return exec("ALTER TABLE outbox ADD COLUMN e TEXT")
            && run(QStringLiteral("UPDATE outbox SET e = json_extract(op, '$.e') WHERE op NOT LIKE 'sealed:%' AND ")
                   + QLatin1String(readableOpSql))
            && exec(outboxCountScript) && exec("DELETE FROM outbox_count")
            && exec("INSERT INTO outbox_count(e, n) SELECT e, COUNT(*) FROM outbox WHERE e IS NOT NULL GROUP BY e");
    });
}

// Run at each read-write open, where IF NOT EXISTS leaves the tables already there untouched. A
// change to a column here therefore does not reach existing files; it needs a migration of its
// own, as in prepareOutboxCount and moveFieldClocks. In these tables e is the entity and u the
// record's uid.
const char *SyncState::createScript()
{
    return "CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v TEXT NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS shadow(e TEXT NOT NULL, u TEXT NOT NULL, f TEXT NOT NULL, PRIMARY KEY(e, u));\n"
           // A record's field clocks in one row, the fields grouped by stamp: a capture stamps
           // every field of a record alike, and a row per field made the clocks alone several
           // times the records they describe.
           "CREATE TABLE IF NOT EXISTS clocks(e TEXT NOT NULL, u TEXT NOT NULL, c TEXT NOT NULL, PRIMARY KEY(e, u)) "
           "WITHOUT ROWID;\n"
           // The lists of fields the clocks share, by number.
           "CREATE TABLE IF NOT EXISTS field_set(id INTEGER PRIMARY KEY, f TEXT UNIQUE NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS tomb(e TEXT NOT NULL, u TEXT NOT NULL, h TEXT NOT NULL, PRIMARY KEY(e, u));\n"
           "CREATE TABLE IF NOT EXISTS outbox(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL, op TEXT "
           "NOT NULL, e TEXT);\n"
           // An op id alone: kept in the key's own tree, not stored twice (table and index).
           "CREATE TABLE IF NOT EXISTS seen_op(id TEXT PRIMARY KEY) WITHOUT ROWID;\n"
           "CREATE TABLE IF NOT EXISTS seen_batch(id TEXT PRIMARY KEY);\n"
           "CREATE TABLE IF NOT EXISTS pending_ref(e TEXT NOT NULL, u TEXT NOT NULL, field TEXT NOT NULL, target TEXT "
           "NOT NULL, PRIMARY KEY(e, u, field));\n"
           "CREATE TABLE IF NOT EXISTS blob(hash TEXT PRIMARY KEY, name TEXT NOT NULL, uploaded INTEGER NOT NULL "
           "DEFAULT 0);\n"
           "CREATE TABLE IF NOT EXISTS device(id TEXT PRIMARY KEY, seen INTEGER NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS device_info(id TEXT PRIMARY KEY, n TEXT NOT NULL, m TEXT NOT NULL, p TEXT NOT "
           "NULL, a TEXT NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS local(k TEXT PRIMARY KEY, v TEXT NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS roster(device TEXT PRIMARY KEY, f TEXT NOT NULL);";
}

// Gives back an object even on failure: m_db is then null and m_error holds the reason. An empty
// path opens a database in memory, which gets no checkpointer. The migrations run after the table
// script, because they write to tables it creates.
std::unique_ptr<SyncState> SyncState::open(const QString &path, std::shared_ptr<SecretStore> keyring)
{
    std::unique_ptr<SyncState> state(new SyncState);
    state->m_keyring = std::move(keyring);
    state->m_path = path;
    QString file = QStringLiteral(":memory:");
    if (!path.isEmpty()) {
        // SQLite creates a missing file but not its folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        OwnerOnly::database(path);
        file = path;
    }
    sqlite3 *db = nullptr;
    // FULLMUTEX selects the serialized mode, in which calls on this one connection from different
    // threads take turns.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        state->m_error = syncStateText("无法打开同步记录 %1：%2").arg(path, QString::fromUtf8(sqlite3_errstr(rc)));
        // SQLite may hand out a handle even when opening failed, and that handle still has to be
        // closed; closing a null one does nothing.
        sqlite3_close(db);
        return state;
    }
    state->m_db = db;
    // While another connection holds the lock, SQLite keeps trying for up to two seconds before it
    // reports the database as busy.
    sqlite3_busy_timeout(db, 2000);
    // As the record store: with the log, a commit need not wait for the disk (a large first
    // pass commits a slice at a time on the interface's thread); a checkpoint still syncs the
    // log and the file, and a log begun again its header, both on the checkpoint's worker.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // A new file keeps its free pages apart, to give them back once a pass has drained the
    // queue (see giveBackFreePages). Asked of a file with tables, the pragma would write to it
    // and change nothing.
    if (!state->query(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).value_or(QList<QStringList>{{}}).size())
        sqlite3_exec(db, "PRAGMA auto_vacuum=INCREMENTAL", nullptr, nullptr, nullptr);
    // WAL can be refused (in memory, some file systems); the database still works without it.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (!path.isEmpty())
        state->m_checkpointer = std::make_unique<LogCheckpointer>(db, path, LogCheckpointer::Writers::holdOff);
    // One transaction for the tables: a fresh file takes one commit (and one disk sync), not one
    // per table.
    if (!state->exec("BEGIN IMMEDIATE") || !state->exec(createScript()) || !state->exec("COMMIT")
        || !state->prepareOutboxCount() || !state->moveFieldClocks() || !state->markCompactWhenEmpty()) {
        const QString why = state->m_error;
        // Ends the transaction when the table script failed between BEGIN and COMMIT. When the
        // failing step had already closed its own, SQLite answers with an error that does not
        // matter here.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state->m_checkpointer.reset();
        sqlite3_close(db);
        // With m_db null, later calls end early in exec and prepare with a message and do not
        // reach SQLite.
        state->m_db = nullptr;
        state->m_error = syncStateText("无法打开同步记录 %1：%2").arg(path, why);
    }
    return state;
}

std::unique_ptr<SyncState> SyncState::openReadOnly(const QString &path, std::shared_ptr<SecretStore> keyring)
{
    return openConnection(path, std::move(keyring), SQLITE_OPEN_READONLY);
}

// Opens a file as it stands, with no table script and no migration, so open must have prepared it
// before. Neither caller here passes the CREATE flag, which makes a missing file an error. An
// empty path is refused, since a second connection to memory would see a database of its own, with
// nothing in it.
std::unique_ptr<SyncState> SyncState::openConnection(const QString &path, std::shared_ptr<SecretStore> keyring, int flags)
{
    std::unique_ptr<SyncState> state(new SyncState);
    state->m_keyring = std::move(keyring);
    state->m_path = path;
    if (path.isEmpty()) {
        state->m_error = syncStateText("数据库未打开");
        return state;
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        state->m_error = syncStateText("无法打开同步记录 %1：%2").arg(path, QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        return state;
    }
    state->m_db = db;
    state->m_readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    sqlite3_busy_timeout(db, 2000);
    return state;
}

// The key goes along when this connection already has it, which spares the reader the keyring. If
// it was not needed yet, the reader asks the keyring itself in stateKey, but does not make a key
// there.
std::unique_ptr<SyncState> SyncState::openReader() const
{
    auto reader = openReadOnly(m_path, m_keyring);
    reader->m_key = m_key;
    return reader;
}

std::unique_ptr<SyncState> SyncState::openWriter() const
{
    auto writer = openConnection(m_path, m_keyring, SQLITE_OPEN_READWRITE);
    writer->m_key = m_key;
    if (writer->m_db) {
        // The synchronous setting belongs to the connection, so it is made again here. The WAL
        // mode is recorded in the file and needs no repeating.
        sqlite3_exec(writer->m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // Its commits make the log long as the first connection's do: folded on a worker of its own.
        writer->m_checkpointer = std::make_unique<LogCheckpointer>(writer->m_db, m_path, LogCheckpointer::Writers::holdOff);
    }
    return writer;
}

// The order counts: SQLite does not close a connection that still has unfinalized statements, and
// the checkpointer works on the same handle. Statements that never entered the cache are finalized
// by release, not here.
SyncState::~SyncState()
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_checkpointer.reset(); // before the connection closes
    if (m_db)
        sqlite3_close(m_db);
}

// Returns false so that a caller can end with it. The detail is the connection's latest error, so
// this must run before another SQLite call replaces it. With an empty text the detail stands
// alone, otherwise it follows the text after a colon.
bool SyncState::fail(const QString &what)
{
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : syncStateText("数据库未打开");
    m_error = what.isEmpty() ? detail : what + QStringLiteral("：") + detail;
    return false;
}

// Takes several statements in one string and stops at the first that fails. The ones before it
// stay done unless a transaction around them is rolled back.
bool SyncState::exec(const char *sql)
{
    if (!m_db)
        return fail(QString());
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        m_error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated the message, so it is given back with SQLite's own free.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Lends out a statement with its parameters bound; the caller gives it back through release. The
// SQL text is the cache key, so values belong in params: built into the text, each new value would
// take up a cache place of its own. The new statement is cached while there is room and the text
// is not in the cache yet, and is otherwise good for one use.
sqlite3_stmt *SyncState::prepare(const QString &sql, const QStringList &params)
{
    if (!m_db) {
        fail(syncStateText("同步记录写入失败"));
        return nullptr;
    }
    // Statements are kept prepared: parsing one per field and op was most of an apply. One in
    // use (a reader inside a reader) gets a fresh statement of its own.
    sqlite3_stmt *stmt = m_statements.value(sql);
    if (stmt && !m_busy.contains(stmt)) {
        m_busy.insert(stmt);
    } else {
        stmt = nullptr;
        // The test for null covers a text with no statement in it, for which SQLite reports
        // success. Finalizing null does nothing.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
            fail(syncStateText("同步记录语句无法执行"));
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (!m_statements.contains(sql) && m_statements.size() < kStatementCacheSize) {
            m_statements.insert(sql, stmt);
            m_busy.insert(stmt);
        }
    }
    for (int i = 0; i < params.size(); ++i) {
        // Parameters are numbered from 1 and all bound as text. SQLite turns them into numbers
        // where a rowid, an integer column or a LIMIT asks for one. TRANSIENT makes it copy the
        // bytes, because value ends with this turn of the loop.
        const QByteArray value = params.at(i).toUtf8();
        if (sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            fail(syncStateText("同步记录语句无法执行"));
            release(stmt);
            return nullptr;
        }
    }
    return stmt;
}

// Membership in m_busy tells the two kinds apart: a cached statement is reset and kept for the
// next caller, any other was made for one use and is finalized.
void SyncState::release(sqlite3_stmt *stmt)
{
    if (!stmt)
        return;
    if (m_busy.remove(stmt)) {
        // Reset at once, so a kept statement never holds the database's read snapshot.
        sqlite3_reset(stmt);
        // Bound values outlive a reset. Clearing them frees the copied texts, which can be whole
        // records.
        sqlite3_clear_bindings(stmt);
    } else {
        sqlite3_finalize(stmt);
    }
}

bool SyncState::run(const QString &sql, const QStringList &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    // The guard gives the statement back when the scope ends, on the error path too. The message
    // is taken by fail before that, while the connection still holds the error of this step.
    Statement guard{this, stmt};
    int rc;
    // Rows are stepped over and dropped, so a statement that yields some still runs to its end.
    do
        rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE)
        return fail(syncStateText("同步记录写入失败"));
    return true;
}

// Collects the whole result as text before returning, so the statement is idle again while the
// caller goes through the rows and may run the same SQL. SQL NULL becomes an empty string. If a
// step fails, the rows read so far are thrown away and the answer is nullopt.
std::optional<QList<QStringList>> SyncState::query(const QString &sql, const QStringList &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return std::nullopt;
    Statement guard{this, stmt};
    QList<QStringList> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c)
            row.append(columnText(stmt, c));
        rows.append(row);
    }
    if (rc != SQLITE_DONE) {
        fail(syncStateText("同步记录读取失败"));
        return std::nullopt;
    }
    return rows;
}

// A call inside another one just runs its work: it neither commits nor rolls back. A false from
// such inner work must therefore be passed up to the outer work, or the outer call commits what
// was half done.
bool SyncState::transaction(const std::function<bool()> &work)
{
    if (m_inTransaction)
        return work();
    // The writer's lock taken at once: a second connection (a capture's writer) may commit
    // between this one's read and its first write, which a deferred transaction could then
    // not make without beginning again; waiting for the lock is what the busy handler does.
    if (!exec(m_readOnly ? "BEGIN" : "BEGIN IMMEDIATE"))
        return fail(syncStateText("同步记录写入失败"));
    m_inTransaction = true;
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        // The caches may describe rows that the rollback takes away. A field list numbered 7 in
        // this transaction is gone afterwards, and 7 can later be given to a different list; a
        // remembered number would then put values under the wrong names. The same clearing follows
        // a failed commit below.
        m_inTransaction = false;
        exec("ROLLBACK");
        dropShadowCache();
        m_fieldSetIds.clear();
        m_fieldSets.clear();
        throw;
    }
    m_inTransaction = false;
    // A commit that fails goes on to the rollback, just like work that returned false.
    if (ok && exec("COMMIT"))
        return true;
    // ROLLBACK can fail too, for instance when SQLite has already ended the transaction, and exec
    // would then overwrite m_error. The first reason is put back for the caller.
    const QString why = m_error;
    exec("ROLLBACK");
    dropShadowCache();
    m_fieldSetIds.clear();
    m_fieldSets.clear();
    m_error = why;
    return false;
}

// Does nothing on a connection without a checkpointer: a database in memory, or one opened for
// reading.
void SyncState::truncateLog()
{
    if (m_checkpointer)
        m_checkpointer->truncateLog();
}

void SyncState::giveBackFreePages()
{
    if (m_checkpointer)
        m_checkpointer->giveBackFreePages();
}

bool SyncState::logFolding() const
{
    return m_checkpointer && m_checkpointer->folding();
}

// Has three outcomes: ok false when the query failed, ok without a value when no row matched, and
// ok with the first column of the first row. Callers must look at ok before they take a missing
// value for a missing row.
SyncRead<std::optional<QString>> SyncState::single(const QString &sql, const QStringList &params)
{
    const auto rows = query(sql, params);
    if (!rows)
        return {};
    if (rows->isEmpty() || rows->first().isEmpty())
        return {true, std::nullopt};
    return {true, rows->first().first()};
}

// Nullopt stands for a failed query alone; a result that does not read as a number counts as 0.
std::optional<qint64> SyncState::count(const QString &sql)
{
    const auto value = single(sql, {});
    if (!value.ok)
        return std::nullopt;
    return readCount(value.value.value_or(QStringLiteral("0"))).value_or(0);
}

SyncRead<std::optional<QString>> SyncState::meta(const QString &key)
{
    return single(QStringLiteral("SELECT v FROM meta WHERE k = ?"), {key});
}

// Nullopt deletes the key, so a value that was cleared and one that was never set read the same in
// meta.
bool SyncState::setMeta(const QString &key, const std::optional<QString> &value)
{
    if (value)
        return run(QStringLiteral("INSERT OR REPLACE INTO meta(k, v) VALUES(?, ?)"), {key, *value});
    return run(QStringLiteral("DELETE FROM meta WHERE k = ?"), {key});
}

// Stores the value if the key is new or the value is greater than the stored one, and succeeds
// either way. Comparing and writing in one statement leaves no gap for another connection. The
// comparison is of text: '10' sorts before '9', so the values must have a form whose text order is
// their real order, such as a fixed width.
bool SyncState::raiseMeta(const QString &key, const QString &value)
{
    return run(QStringLiteral("INSERT INTO meta(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v "
                              "WHERE excluded.v > meta.v"),
               {key, value});
}

// A table apart from meta, for keys that outlive a wipe: wipe empties meta and leaves local alone.
SyncRead<std::optional<QString>> SyncState::local(const QString &key)
{
    return single(QStringLiteral("SELECT v FROM local WHERE k = ?"), {key});
}

bool SyncState::setLocal(const QString &key, const std::optional<QString> &value)
{
    if (value)
        return run(QStringLiteral("INSERT OR REPLACE INTO local(k, v) VALUES(?, ?)"), {key, *value});
    return run(QStringLiteral("DELETE FROM local WHERE k = ?"), {key});
}

// Compares the start of the key and does not use LIKE, so a percent sign or an underscore in the
// prefix stands for itself. One emoji outside the basic plane has size 2 in a QString but is one
// character to SQLite, hence the count of code points. An empty prefix matches every key.
bool SyncState::deleteLocalPrefix(const QString &prefix)
{
    // substr counts characters, so the length is the prefix's code point count.
    return run(QStringLiteral("DELETE FROM local WHERE substr(k, 1, ?) = ?"),
               {QString::number(prefix.toUcs4().size()), prefix});
}

// Decides how texts are written. Reading goes by the prefix of the stored text instead, so a plain
// row of one of these entities can still be read.
bool SyncState::isSealedEntity(const QString &entity)
{
    return entity == SyncEntities::secrets || entity == SyncEntities::providerKeys;
}

// Looks in memory first, then in the keyring, and makes a key when the keyring could be asked and
// had none. Each failure leaves m_key empty, so the next call asks the keyring again.
std::optional<QByteArray> SyncState::stateKey()
{
    if (m_key)
        return m_key;
    if (!m_keyring) {
        m_error = syncStateText("钥匙串不可用，无法读取同步记录的加密密钥");
        return std::nullopt;
    }
    const auto read = m_keyring->read(keyService, keyAccount);
    if (read.status == SecretStore::Status::ok) {
        const QByteArray key = QByteArray::fromBase64(read.text.toLatin1());
        if (key.size() != SealedBox::keySize) {
            // Never replace a stored key: what it sealed would be lost for good.
            m_error = syncStateText("钥匙串中的同步记录密钥已损坏");
            return std::nullopt;
        }
        m_key = key;
        return m_key;
    }
    // A reader never makes the key: the connection that writes does, before sealing anything.
    if (read.status == SecretStore::Status::unavailable || m_readOnly) {
        m_error = syncStateText("钥匙串不可用，无法读取同步记录的加密密钥");
        return std::nullopt;
    }
    // Reached when the keyring answered with neither a key nor unavailable. The new key is stored
    // before it is used: rows sealed with a key that was not saved could not be opened after a
    // restart.
    const QByteArray key = SealedBox::randomBytes(SealedBox::keySize);
    if (!m_keyring->store(keyService, keyAccount, QString::fromLatin1(key.toBase64()))) {
        m_error = syncStateText("钥匙串不可用，无法保存同步记录的加密密钥");
        return std::nullopt;
    }
    m_key = key;
    return m_key;
}

// Texts of other entities pass through unchanged. For a sealed entity nullopt means that nothing
// may be stored; falling back to the plain text would put the secret into the file.
std::optional<QByteArray> SyncState::sealText(const QString &entity, const QByteArray &text)
{
    if (!isSealedEntity(entity))
        return text;
    const auto key = stateKey();
    if (!key)
        return std::nullopt;
    const auto box = SealedBox::seal(*key, text);
    if (!box) {
        m_error = syncStateText("同步记录无法加密");
        return std::nullopt;
    }
    return sealedPrefix + box->toBase64();
}

// Has three outcomes: nullopt when the key cannot be had, which may pass; an empty array with
// damaged set when the box does not open; and the text otherwise. A text without the prefix comes
// back as it is and needs no key.
std::optional<QByteArray> SyncState::openText(const QByteArray &stored, bool *damaged)
{
    if (damaged)
        *damaged = false;
    if (!stored.startsWith(sealedPrefix))
        return stored;
    const auto key = stateKey();
    if (!key)
        return std::nullopt;
    const auto plain = SealedBox::open(*key, QByteArray::fromBase64(stored.mid(sealedPrefix.size())));
    if (!plain) {
        // A damaged box reads like any other damaged text: an empty value, never a failure.
        if (damaged)
            *damaged = true;
        return QByteArray();
    }
    return plain;
}

// Loads the whole shadow once; from then on the other shadow readers answer from the cache. The
// pointer holds until the cache is dropped, as after a rollback or a wipe. The map is built apart
// and moved in at the end, so a read that fails midway leaves no partial cache that would pass for
// the whole.
const SyncSnapshot *SyncState::shadowMap()
{
    if (m_shadowCache)
        return &*m_shadowCache;
    sqlite3_stmt *stmt = prepare(QStringLiteral("SELECT e, u, f FROM shadow"), {});
    if (!stmt)
        return nullptr;
    Statement guard{this, stmt};
    SyncSnapshot map;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = openText(columnBytes(stmt, 2));
        if (!text)
            return nullptr;
        // shadowFields may look up a field list with a query of its own while this statement is
        // still stepping. That is a different statement, so the loop is not disturbed.
        map[columnText(stmt, 0)].insert(columnText(stmt, 1), shadowFields(*text));
    }
    if (rc != SQLITE_DONE) {
        fail(syncStateText("同步记录读取失败"));
        return nullptr;
    }
    m_shadowCache = std::move(map);
    return &*m_shadowCache;
}

// Ok with no value means that there is no such record; ok false means that it could not be read,
// and must not be taken for a missing record.
SyncRead<std::optional<SyncFields>> SyncState::shadow(const QString &entity, const QString &uid)
{
    if (m_shadowCache) {
        // The cache holds the whole shadow, so an entity or uid missing from it has no row and the
        // database need not be asked.
        const auto records = m_shadowCache->constFind(entity);
        if (records == m_shadowCache->cend())
            return {true, std::nullopt};
        const auto record = records->constFind(uid);
        if (record == records->cend())
            return {true, std::nullopt};
        return {true, *record};
    }
    sqlite3_stmt *stmt = prepare(QStringLiteral("SELECT f FROM shadow WHERE e = ? AND u = ?"), {entity, uid});
    if (!stmt)
        return {};
    Statement guard{this, stmt};
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return {true, std::nullopt};
    if (rc != SQLITE_ROW) {
        fail(syncStateText("同步记录读取失败"));
        return {};
    }
    const auto text = openText(columnBytes(stmt, 0));
    if (!text)
        return {};
    return {true, shadowFields(*text)};
}

// The SQL must select the uid first and the fields second. The callback runs as rows are read, so
// after a failure it has already seen some of them; the callers then discard what they gathered.
bool SyncState::visitShadow(const QString &sql, const QStringList &params,
                            const std::function<void(const QString &, SyncFields)> &row)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    Statement guard{this, stmt};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = openText(columnBytes(stmt, 1));
        if (!text)
            return false;
        row(columnText(stmt, 0), shadowFields(*text));
    }
    if (rc != SQLITE_DONE)
        return fail(syncStateText("同步记录读取失败"));
    return true;
}

// Unlike shadowMap this leaves the cache unfilled: without one, the records go straight into the
// returned map.
std::optional<SyncSnapshot> SyncState::readShadow()
{
    if (m_shadowCache)
        return *m_shadowCache;
    SyncSnapshot out;
    if (!eachShadow([&](const QString &entity, const QString &uid, const SyncFields &fields) { out[entity].insert(uid, fields); }))
        return std::nullopt;
    return out;
}

// An entity without records gives an empty result; nullopt is kept for a failed read.
std::optional<SyncRecords> SyncState::shadowRecords(const QString &entity)
{
    if (m_shadowCache)
        return m_shadowCache->value(entity);
    SyncRecords out;
    if (!visitShadow(QStringLiteral("SELECT u, f FROM shadow WHERE e = ?"), {entity},
                     [&](const QString &uid, SyncFields fields) { out.insert(uid, std::move(fields)); }))
        return std::nullopt;
    return out;
}

// Uids without a record are simply absent from the result, which can so be smaller than the list.
// A uid named twice comes back once.
std::optional<SyncRecords> SyncState::shadows(const QString &entity, const QStringList &uids)
{
    SyncRecords out;
    if (m_shadowCache) {
        const SyncRecords records = m_shadowCache->value(entity);
        for (const QString &uid : uids)
            if (const auto it = records.constFind(uid); it != records.cend())
                out.insert(uid, *it);
        return out;
    }
    // One statement for any number: the uids go in as one JSON array.
    constexpr qsizetype kPerRead = 500;
    // 1200 uids are read as 500, 500 and 200, since mid stops at the end of the list, and an empty
    // list reads nothing. The SQL text is the same for any number of uids, so one cached statement
    // serves every chunk.
    for (qsizetype start = 0; start < uids.size(); start += kPerRead) {
        nlohmann::json list = nlohmann::json::array();
        for (const QString &uid : uids.mid(start, kPerRead))
            list.push_back(uid.toStdString());
        if (!visitShadow(QStringLiteral("SELECT u, f FROM shadow WHERE e = ? AND u IN (SELECT value FROM json_each(?))"),
                         {entity, QString::fromStdString(list.dump())},
                         [&](const QString &uid, SyncFields fields) { out.insert(uid, std::move(fields)); }))
            return std::nullopt;
    }
    return out;
}

// The order is not defined; shadowUidsAfter gives a sorted walk.
std::optional<QStringList> SyncState::shadowUids(const QString &entity)
{
    if (m_shadowCache)
        return m_shadowCache->value(entity).keys();
    return firstColumn(*this, QStringLiteral("SELECT u FROM shadow WHERE e = ?"), {entity});
}

// One page of a sorted walk: the last uid of a page, passed as after, leads to the next one, and
// an empty after begins at the front. Of the uids a, b, d and f, after b with a limit of 1 gives
// d. The uid in after need not exist any more, because the search is for the first greater one.
std::optional<QStringList> SyncState::shadowUidsAfter(const QString &entity, const QString &after, int limit)
{
    if (m_shadowCache) {
        QStringList uids = m_shadowCache->value(entity).keys();
        std::sort(uids.begin(), uids.end());
        const auto from = std::upper_bound(uids.cbegin(), uids.cend(), after);
        return uids.mid(from - uids.cbegin(), qMax(0, limit));
    }
    // A negative LIMIT means no limit to SQLite, and a negative length means the rest of the list
    // to mid, so both paths raise the limit to at least 0.
    return firstColumn(*this, QStringLiteral("SELECT u FROM shadow WHERE e = ? AND u > ? ORDER BY u LIMIT ?"),
                       {entity, after, QString::number(qMax(0, limit))});
}

// The callback must not write to the shadow: with the cache loaded it runs between iterators that
// an insert or a removal would invalidate. As in visitShadow, a failed read may come after some
// rows were already handed over.
bool SyncState::eachShadow(const std::function<void(const QString &entity, const QString &uid, const SyncFields &)> &row)
{
    if (m_shadowCache) {
        for (auto e = m_shadowCache->cbegin(); e != m_shadowCache->cend(); ++e)
            for (auto r = e->cbegin(); r != e->cend(); ++r)
                row(e.key(), r.key(), *r);
        return true;
    }
    sqlite3_stmt *stmt = prepare(QStringLiteral("SELECT e, u, f FROM shadow"), {});
    if (!stmt)
        return false;
    Statement guard{this, stmt};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = openText(columnBytes(stmt, 2));
        if (!text)
            return false;
        row(columnText(stmt, 0), columnText(stmt, 1), shadowFields(*text));
    }
    if (rc != SQLITE_DONE)
        return fail(syncStateText("同步记录读取失败"));
    return true;
}

// Brings older shadow rows into the present form, one slice per call. The answer is the row to go
// on from; when it equals afterRow nothing is left, and nullopt is a failure. With afterRow 0 and
// a limit of 100, a slice that runs out of time after row 40 returns 40, and the next call reads
// from the row after it.
std::optional<qint64> SyncState::compactShadow(qint64 afterRow, int limit)
{
    const auto compact = meta(compactShadowKey);
    const auto digested = meta(digestedShadowKey);
    if (!compact.ok || !digested.ok)
        return std::nullopt;
    // Both marks are set, so the shadow needs no reading at all.
    if (compact.value && digested.value)
        return afterRow;
    struct Row
    {
        qint64 row;
        QString entity;
        QByteArray text; // empty: nothing to rewrite
    };
    // The rows are gathered first and the statement is given back at the end of the block, so the
    // updates below do not change the table under an open select.
    QList<Row> rows;
    {
        // In row order, so each chunk reads on where the last one ended.
        sqlite3_stmt *stmt = prepare(QStringLiteral("SELECT rowid, e, f FROM shadow WHERE rowid > ? ORDER BY rowid LIMIT ?"),
                                     {QString::number(afterRow), QString::number(qMax(1, limit))});
        if (!stmt)
            return std::nullopt;
        Statement guard{this, stmt};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString entity = columnText(stmt, 1);
            QByteArray text = columnBytes(stmt, 2);
            // Rows of the earlier form, and rows holding texts a digest now stands for.
            const bool earlier = text.startsWith('{') && text != "{}";
            // Array rows matter until the digest mark is set, and then no more. A sealed row
            // starts with its own prefix, matches neither test and stays as it is.
            const bool long_ = !digested.value && text.startsWith('[') && !ShadowDigest::keepsWhole(entity);
            // A row with nothing to rewrite is listed too, with an empty text, so that the walk
            // can move past it.
            rows.append({sqlite3_column_int64(stmt, 0), entity, earlier || long_ ? std::move(text) : QByteArray()});
        }
        if (rc != SQLITE_DONE) {
            fail(syncStateText("同步记录读取失败"));
            return std::nullopt;
        }
    }
    // No row lies beyond afterRow, so the walk is over and both marks are set. They speak for the
    // whole table, which holds only if the walk began before its first row.
    if (rows.isEmpty()) {
        if (!setMeta(compactShadowKey, QStringLiteral("1")) || !setMeta(digestedShadowKey, QStringLiteral("1")))
            return std::nullopt;
        return afterRow;
    }
    // A few milliseconds at a time on the window's thread; the next chunk reads on from the
    // last row looked at.
    QElapsedTimer spent;
    spent.start();
    qint64 last = afterRow;
    // A row that does not read is left as it is: rewritten, it would lose what it holds.
    const bool ok = transaction([&] {
        for (const Row &row : std::as_const(rows)) {
            // The first row is handled whatever the clock says, so each call gets at least one row
            // further; from the second on the budget decides.
            if (last != afterRow && spent.elapsed() >= kCompactSliceMs)
                break;
            // Moved on before the checks below, so a row that is skipped or cannot be read is not
            // met again in the next slice.
            last = row.row;
            if (row.text.isEmpty())
                continue;
            SyncFields fields;
            if (row.text.startsWith('{')) {
                const auto parsed = SyncJson::parse(row.text);
                if (!parsed || !parsed->is_object())
                    continue;
                fields = fieldsFromJSON(row.text);
            } else {
                fields = shadowFields(row.text);
            }
            const SyncFields kept = keptFields(row.entity, fields);
            // A row in the object form is rewritten even if its values stay the same, for the form
            // alone. An array row is rewritten when at least one value changed to what stands for
            // it now.
            if (!row.text.startsWith('{') && kept == fields)
                continue;
            const auto text = shadowText(kept);
            if (!text || !run(QStringLiteral("UPDATE shadow SET f = ? WHERE rowid = ?"),
                              {QString::fromUtf8(*text), QString::number(row.row)}))
                return false;
        }
        return true;
    });
    // A failure undoes the whole slice, so the caller can try again from the same afterRow.
    if (!ok)
        return std::nullopt;
    return last;
}

// The form in which the shadow holds a record. setShadow and compactShadow both use it, so new
// rows and rewritten ones agree. Fresh values compared with the shadow must take the same form
// first, or a text replaced by a digest would look changed each time.
SyncFields SyncState::keptFields(const QString &entity, const SyncFields &fields)
{
    if (ShadowDigest::keepsWhole(entity))
        return fields;
    SyncFields out = fields;
    for (auto it = out.begin(); it != out.end(); ++it)
        *it = ShadowDigest::stored(entity, *it);
    return out;
}

// Nullopt deletes the record, while an empty set of fields keeps a row with no fields in it. The
// database is written before the cache, so a failed write leaves the cache as it was.
bool SyncState::setShadow(const QString &entity, const QString &uid, const std::optional<SyncFields> &fields)
{
    // Counted before the write is tried, so even a failed one moves the number. An unchanged count
    // means that nothing was attempted through here; setPendingRef and clearPendingRef raise the
    // same counter.
    ++m_shadowWrites;
    if (fields) {
        const SyncFields kept = keptFields(entity, *fields);
        const auto text = shadowText(kept);
        if (!text)
            return false;
        const auto stored = sealText(entity, *text);
        if (!stored)
            return false;
        if (!run(QStringLiteral("INSERT OR REPLACE INTO shadow(e, u, f) VALUES(?, ?, ?)"),
                 {entity, uid, QString::fromUtf8(*stored)}))
            return false;
        // The cache takes the kept form and not the fields passed in, so it answers as a read of
        // the table would.
        if (m_shadowCache)
            (*m_shadowCache)[entity].insert(uid, kept);
        return true;
    }
    if (!run(QStringLiteral("DELETE FROM shadow WHERE e = ? AND u = ?"), {entity, uid}))
        return false;
    // Uses find, since indexing would add an empty entry for an entity that has no records.
    if (m_shadowCache) {
        const auto records = m_shadowCache->find(entity);
        if (records != m_shadowCache->end())
            records->remove(uid);
    }
    return true;
}

// [number of the shared list of field names, value, …], the values in the list's order: a large
// store's records repeat a handful of field lists, and their names were a good part of the
// shadow. Records written before are objects of names and values, read as ever.
std::optional<QByteArray> SyncState::shadowText(const SyncFields &fields)
{
    // A record without fields needs no list. shadowFields reads this text in its object branch,
    // and compactShadow knows it as a present form.
    if (fields.isEmpty())
        return QByteArrayLiteral("{}");
    QStringList names = fields.keys();
    // Sorted, so that the same names give the same list text, and with it the same number,
    // whatever order the hash yields. A record with title and body uses the list body, title; if
    // that has number 4, the row is 4, then the value of body, then the value of title.
    names.sort();
    nlohmann::json list = nlohmann::json::array();
    for (const QString &name : std::as_const(names))
        list.push_back(SyncJson::utf8(name));
    const auto id = fieldSetId(SyncJson::dump(list));
    if (!id)
        return std::nullopt;
    // A value with no JSON form throws while the row is built. It is turned into a plain failure
    // here, so callers need to check just the result.
    try {
        nlohmann::json out = nlohmann::json::array();
        out.push_back(*id);
        for (const QString &name : std::as_const(names))
            out.push_back(syncValueToJSON(fields.value(name)));
        return SyncJson::dump(out);
    } catch (const std::exception &) {
        m_error = syncStateText("同步记录含有无法保存的数值");
        return std::nullopt;
    }
}

// A list that cannot be read, or does not fit the values, reads as no fields, as damaged text
// does: the next capture then sends the record again.
SyncFields SyncState::shadowFields(const QByteArray &text)
{
    // Anything but an array takes this way: objects of names and values, and the empty text that
    // stands for a damaged box.
    if (!text.startsWith('['))
        return fieldsFromJSON(text);
    const auto parsed = SyncJson::parse(text);
    if (!parsed || !parsed->is_array() || parsed->empty() || !parsed->front().is_number_integer())
        return {};
    const auto names = fieldSet(parsed->front().get<qint64>());
    // The number at the front makes the array one longer than the list: two names need three
    // elements. With any other length the values could land under the wrong names, so the row is
    // refused as a whole.
    if (!names || names->size() + 1 != qsizetype(parsed->size()))
        return {};
    SyncFields fields;
    fields.reserve(names->size());
    for (qsizetype i = 0; i < names->size(); ++i)
        fields.insert(names->at(i), syncValueFromJSON((*parsed)[std::size_t(i + 1)]));
    return fields;
}

// Fields stamped alike in at least this many are stored as a shared list.
constexpr qsizetype kSharedFieldSet = 3;

// {"stamp": ["field", …] or the number of a shared list, …}: each field under the stamp it last
// took.
std::optional<QByteArray> SyncState::clocksText(const QHash<QString, QString> &clocks)
{
    // Turns the clocks round, from field to stamp into stamp to fields. If title and body carry
    // stamp S1 and done carries S2, the text has S1 with the array body, title and S2 with the
    // array done. With a third field under S1 its array gives way to the number of a shared list.
    // Sorting the fields lets equal sets find the same list.
    QMap<QString, QStringList> byStamp;
    for (auto it = clocks.cbegin(); it != clocks.cend(); ++it)
        byStamp[it.value()] << it.key();
    nlohmann::json out = nlohmann::json::object();
    for (auto it = byStamp.begin(); it != byStamp.end(); ++it) {
        it->sort();
        nlohmann::json fields = nlohmann::json::array();
        for (const QString &field : std::as_const(*it))
            fields.push_back(field.toStdString());
        if (it->size() >= kSharedFieldSet) {
            const auto id = fieldSetId(QByteArray::fromStdString(fields.dump()));
            if (!id)
                return std::nullopt;
            out[it.key().toStdString()] = *id;
        } else {
            out[it.key().toStdString()] = std::move(fields);
        }
    }
    return QByteArray::fromStdString(out.dump());
}

// A damaged row, or a shared list that cannot be read, reads as no clocks for those fields:
// every incoming value then wins, as for a new record.
QHash<QString, QString> SyncState::clocksFrom(const QByteArray &text)
{
    QHash<QString, QString> out;
    // The last argument turns exceptions off: a text that does not parse becomes a discarded
    // value, which is no object and ends in the empty result below.
    const auto json = nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object())
        return out;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString stamp = QString::fromStdString(it.key());
        // An integer names a shared list, an array holds the names themselves. Anything else is
        // passed over, and the other stamps of the row still count.
        if (it.value().is_number_integer()) {
            if (const auto fields = fieldSet(it.value().get<qint64>()))
                for (const QString &field : *fields)
                    out.insert(field, stamp);
            continue;
        }
        if (!it.value().is_array())
            continue;
        for (const auto &field : it.value())
            if (field.is_string())
                out.insert(QString::fromStdString(field.get<std::string>()), stamp);
    }
    return out;
}

// Finds the number of a list or gives it one. The insert does nothing when the list is already
// there, and the select then reads the number in both cases; the last inserted row id would not
// do, since an ignored insert does not set it. The insert belongs to whatever transaction is open,
// which is why a rollback clears m_fieldSetIds.
std::optional<qint64> SyncState::fieldSetId(const QByteArray &fields)
{
    if (const auto known = m_fieldSetIds.constFind(fields); known != m_fieldSetIds.cend())
        return *known;
    const QString text = QString::fromUtf8(fields);
    if (!run(QStringLiteral("INSERT OR IGNORE INTO field_set(f) VALUES(?)"), {text}))
        return std::nullopt;
    const auto row = single(QStringLiteral("SELECT id FROM field_set WHERE f = ?"), {text});
    bool number = false;
    const qint64 id = row.value ? row.value->toLongLong(&number) : 0;
    // A failed query and a missing row both leave number false, so one test covers them. Nothing
    // is remembered then.
    if (!number) {
        fail(syncStateText("同步记录写入失败"));
        return std::nullopt;
    }
    m_fieldSetIds.insert(fields, id);
    return id;
}

// The way back from a number to its names. A list that cannot be read is not cached, so a later
// call asks the database again.
std::optional<QStringList> SyncState::fieldSet(qint64 id)
{
    if (const auto known = m_fieldSets.constFind(id); known != m_fieldSets.cend())
        return *known;
    const auto row = single(QStringLiteral("SELECT f FROM field_set WHERE id = ?"), {QString::number(id)});
    if (!row.value)
        return std::nullopt;
    const auto json = nlohmann::json::parse(row.value->toStdString(), nullptr, false);
    if (!json.is_array())
        return std::nullopt;
    QStringList fields;
    // An entry that is not text is left out, which makes the list shorter. shadowFields then finds
    // that the length does not fit and refuses the row.
    for (const auto &field : json)
        if (field.is_string())
            fields << QString::fromStdString(field.get<std::string>());
    m_fieldSets.insert(id, fields);
    return fields;
}

// A record without a row has no clocks and gives an empty hash. Nullopt is a failed query, on
// which setClocks stops, since writing would drop the stamps it could not see.
std::optional<QHash<QString, QString>> SyncState::clocks(const QString &entity, const QString &uid)
{
    const auto row = single(QStringLiteral("SELECT c FROM clocks WHERE e = ? AND u = ?"), {entity, uid});
    if (!row.ok)
        return std::nullopt;
    return row.value ? clocksFrom(row.value->toUtf8()) : QHash<QString, QString>();
}

// Rewrites the record's whole row for one field. Several fields with the same stamp are better
// given to setClocks, which takes one write for them.
bool SyncState::setClock(const QString &entity, const QString &uid, const QString &field, const QString &hlc)
{
    return setClocks(entity, uid, {field}, hlc);
}

// A record's clocks share one row, so the row is read, changed and written back as a whole; fields
// not named keep their stamps. The new stamp is set without comparing it to the old one: whether
// it is the later one is for the caller to decide.
bool SyncState::setClocks(const QString &entity, const QString &uid, const QStringList &fields, const QString &hlc)
{
    auto held = clocks(entity, uid);
    if (!held)
        return false;
    for (const QString &field : fields)
        held->insert(field, hlc);
    const auto text = clocksText(*held);
    return text
        && run(QStringLiteral("INSERT OR REPLACE INTO clocks(e, u, c) VALUES(?, ?, ?)"),
               {entity, uid, QString::fromUtf8(*text)});
}

bool SyncState::markCompactWhenEmpty()
{
    // A shadow with no rows yet is written in the present form only: nothing to look for.
    const auto any = query(QStringLiteral("SELECT 1 FROM shadow LIMIT 1"));
    if (!any)
        return false;
    // The form of existing rows is not known before compactShadow has walked them, so no mark is
    // set. This is no failure, and open goes on.
    if (!any->isEmpty())
        return true;
    // Written once: an open that changes nothing leaves the file as it was.
    const auto done = meta(compactShadowKey);
    const auto digested = meta(digestedShadowKey);
    if (!done.ok || !digested.ok)
        return false;
    return (done.value || setMeta(compactShadowKey, QStringLiteral("1")))
        && (digested.value || setMeta(digestedShadowKey, QStringLiteral("1")));
}

bool SyncState::moveFieldClocks()
{
    const auto old = query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'clock'"));
    if (!old)
        return false;
    // No table called clock means nothing to move. That is also the state after the drop below, so
    // a file goes through the move once.
    if (old->isEmpty())
        return true;
    // A database of an earlier version kept a row per field: its clocks move into one row per
    // record, in one transaction, and the old table goes.
    return transaction([&] {
        // The order brings the fields of one record together, and flush writes a record when the
        // next one begins. Unsorted, a record met a second time would replace its own row with
        // just the later part of its clocks.
        sqlite3_stmt *stmt = prepare(QStringLiteral("SELECT e, u, field, h FROM clock ORDER BY e, u"), {});
        if (!stmt)
            return false;
        QString entity, uid;
        QHash<QString, QString> record;
        const auto flush = [&] {
            // The first row differs from the empty entity and uid, so flush runs once before
            // anything is gathered. With two clocks of record 1 and then one of record 2, it
            // writes nothing, then record 1, and the call after the loop writes record 2.
            if (record.isEmpty())
                return true;
            const auto text = clocksText(record);
            return text
                && run(QStringLiteral("INSERT OR REPLACE INTO clocks(e, u, c) VALUES(?, ?, ?)"),
                       {entity, uid, QString::fromUtf8(*text)});
        };
        bool ok = true;
        int rc;
        {
            // The scope ends the select before the table is dropped: SQLite refuses DROP TABLE
            // while a statement is still reading from it.
            Statement guard{this, stmt};
            while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                const QString e = columnText(stmt, 0);
                const QString u = columnText(stmt, 1);
                if (e != entity || u != uid) {
                    ok = flush();
                    record.clear();
                    entity = e;
                    uid = u;
                }
                record.insert(columnText(stmt, 2), columnText(stmt, 3));
            }
            if (ok && rc != SQLITE_DONE)
                ok = fail(syncStateText("同步记录读取失败"));
        }
        // The last record has no follower to set off its flush, so it is written here, and the old
        // table goes after that has succeeded.
        return ok && flush() && exec("DROP TABLE clock");
    });
}

SyncRead<std::optional<QString>> SyncState::tomb(const QString &entity, const QString &uid)
{
    return single(QStringLiteral("SELECT h FROM tomb WHERE e = ? AND u = ?"), {entity, uid});
}

// Replaces an earlier stamp without comparing the two. The record's shadow row is not touched;
// recordCounts leaves out records that have a tombstone.
bool SyncState::setTomb(const QString &entity, const QString &uid, const QString &hlc)
{
    return run(QStringLiteral("INSERT OR REPLACE INTO tomb(e, u, h) VALUES(?, ?, ?)"), {entity, uid, hlc});
}

// Counts the shadow records without a tombstone. An entity with none left has no entry at all, so
// a lookup must take a missing entity as 0.
std::optional<QHash<QString, qint64>> SyncState::recordCounts()
{
    const auto rows = query(QStringLiteral("SELECT e, COUNT(*) FROM shadow s WHERE NOT EXISTS (SELECT 1 FROM tomb t "
                                           "WHERE t.e = s.e AND t.u = s.u) GROUP BY e"));
    if (!rows)
        return std::nullopt;
    QHash<QString, qint64> out;
    for (const auto &row : *rows)
        if (row.size() == 2)
            out.insert(row.at(0), readCount(row.at(1)).value_or(0));
    return out;
}

// The op's id goes into seen_op as well, so hasSeenOp answers yes for an op this device queued
// itself. Both inserts ignore a known id: queueing the same op twice leaves one row. The two are
// one unit only inside a transaction of the caller.
bool SyncState::enqueue(const SyncOp &op)
{
    const auto text = encodeOp(op);
    if (!text) {
        m_error = syncStateText("同步操作含有无法保存的数值");
        return false;
    }
    const auto stored = sealText(op.entity, *text);
    if (!stored)
        return false;
    return run(QStringLiteral("INSERT OR IGNORE INTO outbox(id, op, e) VALUES(?, ?, ?)"),
               {op.id, QString::fromUtf8(*stored), op.entity})
        && run(QStringLiteral("INSERT OR IGNORE INTO seen_op(id) VALUES(?)"), {op.id});
}

// The oldest ops come first. A row that does not decode is left out, so fewer ops than the limit
// does not mean that the queue has ended; outboxBatch reads on past such rows.
std::optional<QList<SyncOp>> SyncState::outboxOps(int limit)
{
    sqlite3_stmt *stmt =
        prepare(QStringLiteral("SELECT op FROM outbox ORDER BY seq LIMIT ?"), {QString::number(qMax(0, limit))});
    if (!stmt)
        return std::nullopt;
    Statement guard{this, stmt};
    QList<SyncOp> ops;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = openText(columnBytes(stmt, 0));
        if (!text)
            return std::nullopt;
        if (auto op = decodeOpRow(*text))
            ops.append(std::move(*op));
    }
    if (rc != SQLITE_DONE) {
        fail(syncStateText("同步记录读取失败"));
        return std::nullopt;
    }
    return ops;
}

// Unlike outboxOps this keeps a row that does not decode, with its seq and no op, so that the
// caller can count it and step past it.
std::optional<QList<SyncOutboxRow>> SyncState::outboxAfter(qint64 afterSeq, int limit)
{
    sqlite3_stmt *stmt = prepare(QStringLiteral("SELECT seq, op FROM outbox WHERE seq > ? ORDER BY seq LIMIT ?"),
                                 {QString::number(afterSeq), QString::number(qMax(0, limit))});
    if (!stmt)
        return std::nullopt;
    Statement guard{this, stmt};
    QList<SyncOutboxRow> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = openText(columnBytes(stmt, 1));
        if (!text)
            return std::nullopt; // sealed and the key is locked away: a failure, not damage
        rows.append({sqlite3_column_int64(stmt, 0), decodeOpRow(*text)});
    }
    if (rc != SQLITE_DONE) {
        fail(syncStateText("同步记录读取失败"));
        return std::nullopt;
    }
    return rows;
}

// Collects up to size readable ops. The after it returns is the seq of the last row looked at,
// readable or not, and the place to go on from. With size 3 and rows 5, 7 and 8 good but 6
// damaged, the first read takes 5 to 7 and the second asks for one more and takes 8. That gives
// three ops, one unreadable row and after 8; end is left for the next call to find.
std::optional<SyncState::OutboxBatch> SyncState::outboxBatch(qint64 afterSeq, int size)
{
    OutboxBatch batch;
    batch.after = afterSeq;
    while (batch.ops.size() < size) {
        const auto rows = outboxAfter(batch.after, size - int(batch.ops.size()));
        if (!rows)
            return std::nullopt;
        if (rows->isEmpty()) {
            batch.end = true;
            break;
        }
        for (const auto &row : *rows) {
            batch.after = row.seq;
            if (row.op)
                batch.ops.append(*row.op);
            else
                ++batch.unreadable;
        }
    }
    return batch;
}

// Adds up three sources: the counts kept by the triggers, the rows without an entity that SQL can
// read, and the sealed rows among those, which are opened here. An op queued by enqueue carries
// its entity beside the text even when sealed, so counting it needs no key.
std::optional<SyncState::OutboxCounts> SyncState::outboxCounts()
{
    OutboxCounts out;
    // A database no writer of this version opened yet has no kept counts: every row is read.
    const auto kept = query(QStringLiteral("SELECT e, n FROM outbox_count WHERE n > 0"));
    if (kept)
        for (const auto &row : *kept)
            if (row.size() == 2)
                out.byEntity[row.at(0)] += readCount(row.at(1)).value_or(0);
    // The key sorts the rows: a tilde for sealed, an equals sign with the entity for readable, an
    // exclamation mark for the rest. The sign before the entity keeps a name from being taken for
    // a mark. Without kept counts the e column may be missing too, so the filter on it is left out
    // and the whole queue is read.
    const auto rows = query(QStringLiteral("SELECT CASE WHEN op LIKE 'sealed:%' THEN '~' WHEN ")
                            + QLatin1String(readableOpSql)
                            + QStringLiteral(" THEN '=' || json_extract(op, '$.e') ELSE '!' END AS k, COUNT(*) FROM "
                                             "outbox %1 GROUP BY k")
                                  .arg(kept ? QStringLiteral("WHERE e IS NULL") : QString()));
    if (!rows)
        return std::nullopt;
    bool sealed = false;
    for (const auto &row : *rows) {
        if (row.size() != 2)
            continue;
        const qint64 count = readCount(row.at(1)).value_or(0);
        const QString key = row.at(0);
        if (key == u"~")
            sealed = true;
        else if (key.startsWith(u'='))
            out.byEntity[key.mid(1)] += count;
        else
            out.unreadable += count;
    }
    if (!sealed)
        return out;
    const auto texts = query(QStringLiteral("SELECT op FROM outbox WHERE op LIKE 'sealed:%' %1")
                                 .arg(kept ? QStringLiteral("AND e IS NULL") : QString()));
    if (!texts)
        return std::nullopt;
    for (const auto &row : *texts) {
        const auto text = row.isEmpty() ? std::nullopt : openText(row.first().toUtf8());
        // A key that cannot be had fails the whole count, since these rows would otherwise be
        // missing from it or pass for damaged ones.
        if (!text)
            return std::nullopt;
        if (const auto op = decodeOpRow(*text))
            out.byEntity[op->entity] += 1;
        else
            out.unreadable += 1;
    }
    return out;
}

// Counts rows as they stand, the unreadable ones included.
std::optional<qint64> SyncState::outboxCount()
{
    return count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
}

// The queue as stored: sealed texts stay sealed and the seq is kept as text, which is the form
// rewriteOutboxOp takes.
std::optional<QList<QPair<QString, QByteArray>>> SyncState::outboxRows()
{
    const auto rows = query(QStringLiteral("SELECT seq, op FROM outbox"));
    if (!rows)
        return std::nullopt;
    QList<QPair<QString, QByteArray>> out;
    for (const auto &row : *rows)
        out.append({row.value(0), row.value(1).toUtf8()});
    return out;
}

// Puts another device id into queued ops; their seq, and with it their place in the queue, stays.
// Rows that do not decode or already carry the id are passed over. A failure returns at once with
// the earlier rows already changed, unless a transaction of the caller takes them back. The entity
// does not change, so the e column and the kept counts stay right.
bool SyncState::rewriteOutboxOp(const QList<QPair<QString, QByteArray>> &rows, const QString &device)
{
    for (const auto &[seq, stored] : rows) {
        const auto text = openText(stored);
        if (!text)
            return false;
        auto op = decodeOpRow(*text);
        if (!op || op->device == device)
            continue;
        op->device = device;
        const auto encoded = encodeOp(*op);
        if (!encoded)
            continue;
        const auto sealed = sealText(op->entity, *encoded);
        if (!sealed)
            return false;
        if (!run(QStringLiteral("UPDATE outbox SET op = ? WHERE seq = ?"), {QString::fromUtf8(*sealed), seq}))
            return false;
    }
    return true;
}

// Removes all of the ids or, on a failure, none. Each deleted row fires the trigger that lowers
// its entity's count. An id that is not queued is no error, and the ids stay in seen_op.
bool SyncState::removeFromOutbox(const QStringList &ids)
{
    return transaction([&] {
        for (const auto &id : ids)
            if (!run(QStringLiteral("DELETE FROM outbox WHERE id = ?"), {id}))
                return false;
        return true;
    });
}

// Nullopt means that it could not be found out, which is not the same as unseen: taken for unseen,
// an op could be handled twice.
std::optional<bool> SyncState::hasSeenOp(const QString &id)
{
    const auto rows = query(QStringLiteral("SELECT 1 FROM seen_op WHERE id = ?"), {id});
    if (!rows)
        return std::nullopt;
    return !rows->isEmpty();
}

// Marking a known id again changes nothing and still succeeds.
bool SyncState::markOpSeen(const QString &id)
{
    return run(QStringLiteral("INSERT OR IGNORE INTO seen_op(id) VALUES(?)"), {id});
}

// Nullopt is again a failed read and not a batch that is new.
std::optional<bool> SyncState::hasSeenBatch(const QString &id)
{
    const auto rows = query(QStringLiteral("SELECT 1 FROM seen_batch WHERE id = ?"), {id});
    if (!rows)
        return std::nullopt;
    return !rows->isEmpty();
}

bool SyncState::markBatchSeen(const QString &id)
{
    return run(QStringLiteral("INSERT OR IGNORE INTO seen_batch(id) VALUES(?)"), {id});
}

std::optional<qint64> SyncState::batchCount()
{
    return count(QStringLiteral("SELECT COUNT(*) FROM seen_batch"));
}

// The time is in seconds since 1970, and peers multiplies it by 1000 for QDateTime. It replaces
// the stored one without comparing, so an earlier time would set the device back.
bool SyncState::markDeviceSeen(const QString &device, qint64 nowSeconds)
{
    return run(QStringLiteral("INSERT OR REPLACE INTO device(id, seen) VALUES(?, ?)"),
               {device, QString::number(nowSeconds)});
}

bool SyncState::markDeviceSeen(const QString &device)
{
    return markDeviceSeen(device, QDateTime::currentMSecsSinceEpoch() / 1000);
}

bool SyncState::setDeviceInfo(const QString &device, const SyncDeviceInfo &info)
{
    return run(QStringLiteral("INSERT OR REPLACE INTO device_info(id, n, m, p, a) VALUES(?, ?, ?, ?, ?)"),
               {device, info.name, info.model, info.platform, info.app});
}

// The left join keeps a device that was seen but has no info, with four empty texts. A device with
// info that was never marked as seen does not appear.
std::optional<QList<SyncPeer>> SyncState::peers()
{
    const auto rows = query(QStringLiteral(
        "SELECT d.id, d.seen, IFNULL(i.n, ''), IFNULL(i.m, ''), IFNULL(i.p, ''), IFNULL(i.a, '') FROM device d "
        "LEFT JOIN device_info i ON i.id = d.id ORDER BY d.seen DESC"));
    if (!rows)
        return std::nullopt;
    QList<SyncPeer> out;
    for (const auto &row : *rows) {
        bool ok = false;
        double seconds = row.value(1).toDouble(&ok);
        // A stored value that is no finite number counts as 0, which shows the device as last seen
        // at the start of 1970 and keeps the others readable.
        if (!ok || !std::isfinite(seconds))
            seconds = 0;
        out.append({row.value(0), QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC),
                    SyncDeviceInfo{row.value(2), row.value(3), row.value(4), row.value(5)}, true});
    }
    return out;
}

std::optional<QList<SyncDevice>> SyncState::roster()
{
    const auto rows = query(QStringLiteral("SELECT device, f FROM roster"));
    if (!rows)
        return std::nullopt;
    QList<SyncDevice> out;
    for (const auto &row : *rows)
        out.append(SyncDevice::fromFields(fieldsFromJSON(row.value(1).toUtf8()), row.value(0)));
    // The query sets no order, so it is made here: by the time added and then by device id, which
    // gives entries with equal times the same order on each read.
    std::stable_sort(out.begin(), out.end(), [](const SyncDevice &a, const SyncDevice &b) {
        if (a.addedAt != b.addedAt)
            return a.addedAt < b.addedAt;
        return a.device < b.device;
    });
    return out;
}

// The device id comes from the key column and is handed to fromFields beside the stored fields. Ok
// with no value means that the device is not in the roster.
SyncRead<std::optional<SyncDevice>> SyncState::rosterEntry(const QString &device)
{
    const auto text = single(QStringLiteral("SELECT f FROM roster WHERE device = ?"), {device});
    if (!text.ok)
        return {};
    if (!text.value)
        return {true, std::nullopt};
    return {true, SyncDevice::fromFields(fieldsFromJSON(text.value->toUtf8()), device)};
}

// Entries that cannot be written as JSON leave the stored row as it was and give false.
bool SyncState::setRoster(const SyncDevice &entry)
{
    const auto text = fieldsToJSON(entry.fields());
    return text
        && run(QStringLiteral("INSERT OR REPLACE INTO roster(device, f) VALUES(?, ?)"),
               {entry.device, QString::fromUtf8(*text)});
}

std::optional<QList<SyncPendingRef>> SyncState::pendingRefs()
{
    const auto rows = query(QStringLiteral("SELECT e, u, field, target FROM pending_ref"));
    if (!rows)
        return std::nullopt;
    QList<SyncPendingRef> out;
    for (const auto &row : *rows)
        out.append({row.value(0), row.value(1), row.value(2), row.value(3)});
    return out;
}

// No value with ok set means that this field is not waiting for anything.
SyncRead<std::optional<QString>> SyncState::pendingTarget(const QString &entity, const QString &uid,
                                                          const QString &field)
{
    return single(QStringLiteral("SELECT target FROM pending_ref WHERE e = ? AND u = ? AND field = ?"),
                  {entity, uid, field});
}

// A field waits for one target at a time, so a new one replaces the old. It moves the same counter
// as a shadow write: whoever compares m_shadowWrites sees a changed reference as well.
bool SyncState::setPendingRef(const QString &entity, const QString &uid, const QString &field, const QString &target)
{
    ++m_shadowWrites;
    return run(QStringLiteral("INSERT OR REPLACE INTO pending_ref(e, u, field, target) VALUES(?, ?, ?, ?)"),
               {entity, uid, field, target});
}

bool SyncState::clearPendingRef(const QString &entity, const QString &uid, const QString &field)
{
    ++m_shadowWrites;
    return run(QStringLiteral("DELETE FROM pending_ref WHERE e = ? AND u = ? AND field = ?"), {entity, uid, field});
}

// References of the field imagePath are left out of this number, although pendingRefs lists them.
std::optional<qint64> SyncState::waitingRefCount()
{
    return count(QStringLiteral("SELECT COUNT(*) FROM pending_ref WHERE field != 'imagePath'"));
}

SyncRead<std::optional<QString>> SyncState::blobName(const QString &hash)
{
    return single(QStringLiteral("SELECT name FROM blob WHERE hash = ?"), {hash});
}

SyncRead<std::optional<QString>> SyncState::blobHash(const QString &name)
{
    return single(QStringLiteral("SELECT hash FROM blob WHERE name = ?"), {name});
}

// Replaces the whole row, so uploaded becomes what is passed: false for a hash that was already
// uploaded puts it back among unuploadedBlobs.
bool SyncState::setBlob(const QString &hash, const QString &name, bool uploaded)
{
    return run(QStringLiteral("INSERT OR REPLACE INTO blob(hash, name, uploaded) VALUES(?, ?, ?)"),
               {hash, name, uploaded ? QStringLiteral("1") : QStringLiteral("0")});
}

std::optional<QList<QPair<QString, QString>>> SyncState::unuploadedBlobs()
{
    const auto rows = query(QStringLiteral("SELECT hash, name FROM blob WHERE uploaded = 0"));
    if (!rows)
        return std::nullopt;
    QList<QPair<QString, QString>> out;
    for (const auto &row : *rows)
        out.append({row.value(0), row.value(1)});
    return out;
}

// Starts the sync state afresh, in one transaction. The blob rows stay but count as not uploaded,
// so unuploadedBlobs lists them again. The local table and the shared field lists are not touched,
// and the roster goes unless it is to be kept. The compaction marks go with meta;
// markCompactWhenEmpty sets them at the next open if the shadow is still empty.
bool SyncState::wipe(bool keepRoster)
{
    const bool ok = transaction([&] {
        // outbox_count is emptied after outbox, because the delete trigger just lowers the counts
        // and would leave rows of 0 behind.
        return exec("DELETE FROM meta; DELETE FROM shadow; DELETE FROM clocks; DELETE FROM tomb; DELETE FROM outbox; DELETE FROM outbox_count; "
                    "DELETE FROM seen_op; DELETE FROM seen_batch; DELETE FROM pending_ref; DELETE FROM device; "
                    "DELETE FROM device_info; UPDATE blob SET uploaded = 0;")
            && (keepRoster || exec("DELETE FROM roster"));
    });
    // Needed after success too, since transaction drops the cache on failure alone. The remembered
    // field lists can stay, as their table was not emptied.
    dropShadowCache();
    return ok;
}
