/*
 * Runs one SELECT on a short-lived read-only connection and returns its rows complete or not at
 * all. A read checks the field indexes, opens the file, lets StoreSql write, bind and decode the
 * statement, then closes everything. The object holds only the path, so no connection or statement
 * outlives a call.
 */
#include "StoreReader.h"

#include "PersistentRecord.h"
#include "PersistentStore.h"
#include "StoreSql.h"

#include <QLoggingCategory>

#include <sqlite3.h>

namespace {

Q_LOGGING_CATEGORY(lcReader, "ondrava.store.reader")

// Asked every few thousand steps of the statement: a read nobody waits for any more stops.
int stopWhenCancelled(void *flag)
{
    return static_cast<std::atomic_bool *>(flag)->load() ? 1 : 0;
}

} // namespace

StoreReader::StoreReader(QString path) : m_path(std::move(path)) {}

bool StoreReader::isAvailable() const
{
    return !m_path.isEmpty() && m_path != QLatin1String(PersistentStore::inMemory);
}

std::optional<QList<QVariantList>> StoreReader::read(const ModelSchema &schema, const QList<int> &fields,
                                                     const FetchDescriptor &descriptor,
                                                     const std::shared_ptr<std::atomic_bool> &cancelled) const
{
    if (!isAvailable())
        return std::nullopt;
    QStringList columns;
    for (int field : fields) {
        // Refused before the file is opened, so the lookups by index further down need no check.
        if (field < 0 || field >= schema.fields.size())
            return std::nullopt;
        columns << StoreSql::quoted(schema.fields.at(field).name);
    }
    sqlite3 *db = nullptr;
    // Through SQLite only: it keeps the file's locks for every connection of the process.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        qCWarning(lcReader) << "cannot read the store:" << (db ? sqlite3_errmsg(db) : "no memory");
        // SQLite usually hands out a handle even when opening fails, and it must still be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    // A save of the GUI thread holds the file only briefly.
    sqlite3_busy_timeout(db, 2000);
    // A non-zero answer from the handler makes sqlite3_step return SQLITE_INTERRUPT. The raw
    // pointer stays valid because the connection is closed before this call returns.
    if (cancelled)
        sqlite3_progress_handler(db, 4000, stopWhenCancelled, cancelled.get());

    QVariantList bindings;
    const QByteArray sql = StoreSql::selectText(schema, columns, descriptor, &bindings).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    std::optional<QList<QVariantList>> rows;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK) {
        for (int i = 0; i < bindings.size(); ++i)
            StoreSql::bindValue(stmt, i + 1, bindings.at(i));
        QList<QVariantList> found;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(fields.size());
            // Column 0 is the rowid that selectText puts first, so the first requested field is
            // column 1.
            for (int i = 0; i < fields.size(); ++i)
                row << StoreSql::readColumn(schema.fields.at(fields.at(i)), stmt, i + 1);
            found << row;
        }
        // Rows are handed over only after the last one was read; an interrupted or failed read
        // leaves the result empty. An interruption was asked for and isn't logged.
        if (rc == SQLITE_DONE)
            rows = std::move(found);
        else if (rc != SQLITE_INTERRUPT)
            qCWarning(lcReader) << "read failed:" << sqlite3_errmsg(db);
    } else {
        qCWarning(lcReader) << "cannot prepare a read:" << sqlite3_errmsg(db);
    }
    // Finalizing goes first: sqlite3_close refuses a connection that still has a statement. A
    // failed prepare leaves stmt null, which is harmless here.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}
