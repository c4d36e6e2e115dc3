#include "PersistentStore.h"

#include "ChosenFiles.h"
#include "LogCheckpointer.h"
#include "OwnerOnly.h"
#include "StoreSql.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

#include <sqlite3.h>

#include <sys/stat.h>

#include <atomic>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace {

using StoreSql::quoted;

QString columnType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::OptionalInteger:
    case FieldType::Boolean:
    case FieldType::Time:
    case FieldType::OptionalTime:
        return QStringLiteral("INTEGER");
    case FieldType::Real:
    case FieldType::OptionalReal:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

// The column default, so rows written by an older build read as the schema default.
QString columnDefault(const FieldInfo &field)
{
    const QVariant stored = QueryField(field).storedValue(field.defaultValue);
    if (!stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QString) {
        QString text = stored.toString();
        text.replace(u'\'', QStringLiteral("''"));
        return QStringLiteral(" DEFAULT '") + text + u'\'';
    }
    return QStringLiteral(" DEFAULT ") + stored.toString();
}

bool run(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// Whether a field has an index of its own column (a searched one is in the text index instead).
bool columnIndexed(FieldIndex index)
{
    return index != FieldIndex::None && index != FieldIndex::Searched;
}

// The text index of a model's searched fields: kept by triggers at every write, this build's or
// an older one's, and made over the records already stored on the first open that declares it.
// A store that cannot make it opens without it (a search then reads the records).
void prepareTextIndex(sqlite3 *db, const ModelSchema &schema)
{
    QStringList fields, olds, news;
    for (const FieldInfo &f : schema.fields) {
        if (f.index != FieldIndex::Searched)
            continue;
        fields << quoted(f.name);
        olds << QStringLiteral("old.") + quoted(f.name);
        news << QStringLiteral("new.") + quoted(f.name);
    }
    if (fields.isEmpty())
        return;
    const QString name = StoreSql::textIndexName(schema.typeName);
    const QString index = quoted(name);
    bool existed = false;
    sqlite3_stmt *look = nullptr;
    const QByteArray nameUtf8 = name.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = ?", -1, &look, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(look, 1, nameUtf8.constData(), int(nameUtf8.size()), SQLITE_STATIC);
        existed = sqlite3_step(look) == SQLITE_ROW;
    }
    sqlite3_finalize(look);
    const QString columns = fields.join(QStringLiteral(", "));
    // By rowid: an older build's tables name its alias otherwise.
    const QString removeOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.rowid, %3);")
                                  .arg(index, columns, olds.join(QStringLiteral(", ")));
    const QString addNew =
        QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.rowid, %3);").arg(index, columns, news.join(QStringLiteral(", ")));
    const QString table = quoted(schema.typeName);
    QString why;
    if (!run(db, QStringLiteral("SAVEPOINT text_index"), &why))
        return;
    const QStringList steps{
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='%3', tokenize='trigram')")
            .arg(index, columns, schema.typeName),
        existed ? QString() : QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(index),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
            .arg(quoted(name + QStringLiteral("_insert")), table, addNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
            .arg(quoted(name + QStringLiteral("_delete")), table, removeOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
            .arg(quoted(name + QStringLiteral("_update")), columns, table, removeOld, addNew),
    };
    for (const QString &step : steps) {
        if (!step.isEmpty() && !run(db, step, &why)) {
            qCWarning(lcStore) << "no text index for" << schema.typeName << why;
            run(db, QStringLiteral("ROLLBACK TO text_index"), nullptr);
            break;
        }
    }
    run(db, QStringLiteral("RELEASE text_index"), nullptr);
}

PersistentStore::OpenFailure failureOf(sqlite3 *db)
{
    return db ? storeFailureOf(sqlite3_errcode(db)) : StoreFailure::other;
}

// What the file system tells of the file at `path`; none when there is no such file.
std::optional<struct stat> statusOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// The device and file number of the file at `path`; zeros when there is none.
std::pair<quint64, quint64> fileIdOf(const QString &path)
{
    const auto info = statusOf(path);
    return info ? std::pair{quint64(info->st_dev), quint64(info->st_ino)} : std::pair<quint64, quint64>{0, 0};
}

// Which file a path names and when it last changed, as far as the file system tells: no program
// writes to it, copies it over or replaces it without changing one of these (the change time
// cannot be set back).
QByteArray fileStamp(const QString &path)
{
    const auto info = statusOf(path);
    if (!info)
        return {};
    return QByteArray::number(quint64(info->st_dev)) + ' ' + QByteArray::number(quint64(info->st_ino)) + ' '
        + QByteArray::number(qint64(info->st_size)) + ' ' + QByteArray::number(qint64(info->st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(info->st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(info->st_ctim.tv_sec))
        + '.' + QByteArray::number(qint64(info->st_ctim.tv_nsec));
}

// Beside a store this program closed whole (every change folded into the file, no log left):
// the file's stamp at that moment.
QString sealPath(const QString &path)
{
    return path + QStringLiteral("-closed");
}

// The file is the one this program last closed whole: it was checked when opened and every
// change since went through SQLite, so it is not read whole again.
bool closedWholeByUs(const QString &path)
{
    if (QFile::exists(path + QStringLiteral("-wal")))
        return false;
    QFile seal(sealPath(path));
    if (!seal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stamp = fileStamp(path);
    return !stamp.isEmpty() && seal.read(256) == stamp;
}

} // namespace

PersistentStore::PersistentStore() = default;

PersistentStore::Prepared PersistentStore::prepare(const QString &path, const QList<const ModelSchema *> &schemas,
                                                   QString *error, OpenFailure *failure)
{
    OpenFailure ignored = OpenFailure::none;
    OpenFailure &why = failure ? *failure : ignored;
    why = OpenFailure::none;
    std::unique_ptr<PersistentStore> store(new PersistentStore);
    store->m_path = path;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const bool onDisk = !path.isEmpty() && path != QLatin1String(inMemory);
    // Before the connection makes its log and the owner's rights are set (a change of the stamp).
    const bool trusted = onDisk && closedWholeByUs(path);
    if (onDisk) {
        OwnerOnly::database(path);
        ChosenFiles::protect(path);
        store->m_protected = true;
    }
    if (sqlite3_open_v2(path.toUtf8().constData(), &store->m_db, flags, nullptr) != SQLITE_OK) {
        why = failureOf(store->m_db);
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(store->m_db));
        return {};
    }
    sqlite3_busy_timeout(store->m_db, 2000);

    // Read-only checks first: a file that is not a database, or a damaged one, is left as it is.
    QString problem;
    if (!run(store->m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &problem)) {
        why = failureOf(store->m_db);
        if (error)
            *error = problem;
        return {};
    }
    // The check reads every page: a store of years is hundreds of megabytes, so a file this
    // program closed whole itself is trusted as it left it.
    QString verdict = QStringLiteral("ok");
    OpenFailure checkFailure = OpenFailure::damaged; // a check that ran and found faults
    if (!trusted) {
        sqlite3_stmt *check = nullptr;
        if (sqlite3_prepare_v2(store->m_db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW) {
            verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
        } else {
            verdict = QString::fromUtf8(sqlite3_errmsg(store->m_db));
            checkFailure = failureOf(store->m_db);
        }
        sqlite3_finalize(check);
    }
    if (verdict != QLatin1String("ok")) {
        why = checkFailure;
        if (error)
            *error = verdict;
        return {};
    }

    // Set before the switch to WAL, so that the switch itself (on a new file) syncs less often.
    run(store->m_db, QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr);
    if (path != QLatin1String(inMemory)
        && !run(store->m_db, QStringLiteral("PRAGMA journal_mode=WAL"), error)) {
        why = failureOf(store->m_db);
        return {};
    }
    if (path != QLatin1String(inMemory))
        store->checkpointOffThread();
    if (!store->prepareSchema(schemas, error)) {
        why = failureOf(store->m_db);
        return {};
    }
    Prepared prepared;
    prepared.m_store = std::move(store);
    return prepared;
}

std::unique_ptr<PersistentStore> PersistentStore::Prepared::attach(const QList<const ModelSchema *> &schemas,
                                                                   ContextOptions options) &&
{
    if (m_store)
        m_store->m_context = std::make_unique<ModelContext>(m_store->m_db, schemas, options);
    return std::move(m_store);
}

std::unique_ptr<PersistentStore> PersistentStore::openReader(const QString &path,
                                                             const QList<const ModelSchema *> &schemas)
{
    if (path.isEmpty() || path == QLatin1String(inMemory))
        return nullptr;
    std::unique_ptr<PersistentStore> store(new PersistentStore);
    store->m_path = path;
    ChosenFiles::protect(path);
    store->m_protected = true;
    if (sqlite3_open_v2(path.toUtf8().constData(), &store->m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return nullptr;
    // A commit of the main connection may hold the log for a moment.
    sqlite3_busy_timeout(store->m_db, 2000);
    store->m_fileId = fileIdOf(path);
    ContextOptions options;
    options.autosaveDelayMs = 0;
    store->m_context = std::make_unique<ModelContext>(store->m_db, schemas, options);
    return store;
}

bool PersistentStore::opensTheFileAtItsPath() const
{
    const auto id = fileIdOf(m_path);
    return id.second != 0 && id == m_fileId;
}

bool PersistentStore::endReads()
{
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(m_db, nullptr); stmt; stmt = sqlite3_next_stmt(m_db, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            sqlite3_reset(stmt);
    }
    if (m_context->hasChanges() || m_context->inBatch() || sqlite3_get_autocommit(m_db) == 0)
        return false;
    m_context->forgetRecords();
    return true;
}

std::unique_ptr<PersistentStore> PersistentStore::open(const QString &path, const QList<const ModelSchema *> &schemas,
                                                       QString *error, OpenFailure *failure, ContextOptions options)
{
    return prepare(path, schemas, error, failure).attach(schemas, options);
}

PersistentStore::~PersistentStore()
{
    m_context.reset();
    // Only the main connection of a file seals it: a reader's close leaves the log to it.
    const bool seal = m_checkpointer != nullptr;
    m_checkpointer.reset(); // before the main connection closes
    if (m_db && sqlite3_close(m_db) == SQLITE_OK && seal)
        sealClosed();
    if (m_protected)
        ChosenFiles::release(m_path);
}

void PersistentStore::sealClosed() const
{
    // A log left behind (another connection still open) means the file alone is not the store.
    if (QFile::exists(m_path + QStringLiteral("-wal")))
        return;
    const QByteArray stamp = fileStamp(m_path);
    if (stamp.isEmpty())
        return;
    QSaveFile seal(sealPath(m_path));
    if (seal.open(QIODevice::WriteOnly) && seal.write(stamp) == stamp.size())
        seal.commit();
}

bool PersistentStore::logFolding() const
{
    return m_checkpointer && m_checkpointer->folding();
}

void PersistentStore::checkpointOffThread()
{
    m_checkpointer = std::make_unique<LogCheckpointer>(m_db, m_path);
}

bool PersistentStore::prepareSchema(const QList<const ModelSchema *> &schemas, QString *error)
{
    if (!run(m_db, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    for (const ModelSchema *schema : schemas) {
        const QString table = quoted(schema->typeName);
        // An alias of rowid under a name that no model field takes (FamilyDevice has a field "pk").
        QStringList columns{QStringLiteral("_pk INTEGER PRIMARY KEY")};
        for (const FieldInfo &f : schema->fields)
            columns << quoted(f.name) + u' ' + columnType(f.type) + columnDefault(f);
        if (!run(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, columns.join(QStringLiteral(", "))),
                 error)) {
            run(m_db, QStringLiteral("ROLLBACK"), nullptr);
            return false;
        }

        QSet<QString> existing;
        sqlite3_stmt *info = nullptr;
        if (sqlite3_prepare_v2(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8().constData(), -1, &info,
                               nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(info) == SQLITE_ROW)
                existing.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1))));
        }
        sqlite3_finalize(info);

        bool ok = true;
        for (const FieldInfo &f : schema->fields) {
            if (!existing.contains(f.name)) {
                ok = run(m_db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3%4")
                                   .arg(table, quoted(f.name), columnType(f.type), columnDefault(f)),
                         error);
                if (!ok)
                    break;
            }
            if (columnIndexed(f.index)) {
                const bool thenId = f.index == FieldIndex::IndexedThenId && schema->fieldIndex(QStringLiteral("id")) >= 0;
                const QString fieldIndexName = schema->typeName + u'_' + f.name;
                const QString indexName = quoted(thenId ? fieldIndexName + QStringLiteral("_id") : fieldIndexName);
                const QString indexed = quoted(f.name) + (thenId ? QStringLiteral(", \"id\"") : QString());
                // An older build indexed the field alone; the wider index serves the same lookups.
                if (thenId && !run(m_db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(fieldIndexName)), error)) {
                    ok = false;
                    break;
                }
                ok = run(m_db, QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                                   .arg(f.index == FieldIndex::Unique ? QStringLiteral("UNIQUE ") : QString(),
                                        indexName, table, indexed),
                         error);
                if (!ok)
                    break;
            }
        }
        // Made on the first open by a build that declares them: an older file gains them, an
        // older build reading a newer file ignores them.
        for (const QStringList &fields : schema->indexes) {
            if (!ok)
                break;
            // An older build indexed the first field alone; the wider index serves the same lookups.
            const int first = fields.isEmpty() ? -1 : schema->fieldIndex(fields.first());
            if (first >= 0 && !columnIndexed(schema->fields.at(first).index)
                && !run(m_db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(schema->typeName + u'_' + fields.first())),
                        error)) {
                ok = false;
                break;
            }
            QStringList columns;
            for (const QString &field : fields)
                columns << quoted(field);
            ok = run(m_db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(quoted(schema->typeName + u'_' + fields.join(u'_')), table,
                                    columns.join(QStringLiteral(", "))),
                     error);
        }
        if (ok)
            prepareTextIndex(m_db, *schema);
        if (!ok) {
            run(m_db, QStringLiteral("ROLLBACK"), nullptr);
            return false;
        }
    }
    if (!run(m_db, QStringLiteral("COMMIT"), error)) {
        run(m_db, QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return true;
}
