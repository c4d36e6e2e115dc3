/*
 * Hands out rising numbers per name, from a hash for a store in memory and otherwise from a table
 * row raised by one SQL statement. The first take that needs the file calls prepare, which opens
 * the connection, makes the table and compiles the statement; later calls reuse them. A failed
 * prepare leaves nothing behind, so the next take tries again.
 */
#include "RecordNumberFile.h"

#include "PersistentStore.h"

#include <QLoggingCategory>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcRecordNumberFile, "ondrava.store.numbers")

RecordNumberFile::RecordNumberFile(const QString &path)
    : m_path(path)
{
}

RecordNumberFile::~RecordNumberFile()
{
    sqlite3_finalize(m_take);
    sqlite3_close_v2(m_db);
}

bool RecordNumberFile::prepare(QString *error)
{
    if (m_ready)
        return true;
    // The text is copied first because it belongs to the connection closed below. Nulling both
    // pointers keeps the destructor from releasing them twice.
    auto fail = [&] {
        const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        qCWarning(lcRecordNumberFile) << "cannot keep record numbers in" << m_path << ":" << text;
        if (error)
            *error = text;
        sqlite3_finalize(m_take);
        m_take = nullptr;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    };
    // The store made the file; this connection never creates one.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return fail();
    // Another connection may hold the write lock; wait up to two seconds for it before giving up.
    sqlite3_busy_timeout(m_db, 2000);
    if (sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(m_db,
                        "CREATE TABLE IF NOT EXISTS \"RecordNumber\" "
                        "(name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                        nullptr, nullptr, nullptr)
               != SQLITE_OK)
        return fail();
    // One statement is its own transaction: the number is in the file before anyone holds it.
    static const char kTake[] = "INSERT INTO \"RecordNumber\" (name, value) VALUES (?1, ?2 + 1) "
                                "ON CONFLICT (name) DO UPDATE SET value = max(value, ?2) + 1 "
                                "WHERE value < 9223372036854775807 RETURNING value";
    // With floor 5, a new name gets 6, and the next take gets max(6, 5) + 1 = 7; with floor 10 it
    // would get 11. A row already at the largest value is not updated and returns no row.
    if (sqlite3_prepare_v2(m_db, kTake, -1, &m_take, nullptr) != SQLITE_OK)
        return fail();
    m_ready = true;
    return true;
}

std::optional<qint64> RecordNumberFile::take(const QString &name, qint64 floor, QString *error)
{
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    // A negative floor counts as 0, so the first number is at least 1.
    floor = std::max<qint64>(floor, 0);
    if (m_path == QLatin1String(PersistentStore::inMemory)) {
        const qint64 current = std::max(m_inMemory.value(name), floor);
        if (current >= kLast)
            return std::nullopt;
        m_inMemory.insert(name, current + 1);
        return current + 1;
    }
    // Refused before the statement runs, as ?2 + 1 would leave the 64-bit range.
    if (floor >= kLast || !prepare(error))
        return std::nullopt;

    sqlite3_stmt *stmt = m_take;
    const QByteArray key = name.toUtf8();
    sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, floor);
    std::optional<qint64> number;
    int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
        number = sqlite3_column_int64(stmt, 0);
        // The row arrives before the statement has finished; only SQLITE_DONE confirms the write,
        // and anything else discards the number below.
        step = sqlite3_step(stmt);
    }
    if (step != SQLITE_DONE) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
        qCWarning(lcRecordNumberFile) << "cannot take a record number:" << text;
        if (error)
            *error = text;
        number.reset();
    } else if (!number) {
        qCWarning(lcRecordNumberFile) << "no record number left for" << name;
    }
    // Ends the statement so that it can be bound and run again by the next take.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return number;
}
