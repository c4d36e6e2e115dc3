#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>
#include <string_view>

// A statement of one connection, prepared once and run again and again: bound (parameters
// from 1), run, its rows read (columns from 0), reset.
class SqlStatement
{
public:
    virtual ~SqlStatement() = default;
    virtual void bind(int index, qint64 value) = 0;
    virtual void bindText(int index, std::string_view text) = 0;
    virtual void bindBlob(int index, std::string_view bytes) = 0;
    // False when it failed (the connection says why). The rows are then read with next().
    virtual bool run() = 0;
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    // Valid until the next row, run or reset.
    virtual std::string_view text(int column) const = 0;
    virtual std::string_view blob(int column) const = 0;
    // Rows the last run wrote.
    virtual qint64 changes() const = 0;
    // Ends the run and lets go of what it read (an SQLite read ends its snapshot here).
    virtual void reset() = 0;
};

// One connection to the relay's database: an SQLite file (WAL) or PostgreSQL through libpq.
// Used by one thread at a time; its statements are prepared on first use and kept. The SQL
// is written once with numbered parameters ("?1"), which PostgreSQL gets as "$1".
class SqlConnection
{
public:
    enum class Failure {
        none,
        full,  // the disk or the database is full
        retry, // a deadlock, a serialization failure or a lost connection: the work may be tried again
        other,
    };

    virtual ~SqlConnection() = default;
    // `url`: a file path, or "postgresql://user:password@host:port/name" (libpq's own form,
    // "?host=/socket/folder" included).
    static std::unique_ptr<SqlConnection> open(const QString &url, QString *error);
    static bool isPostgresUrl(const QString &url);

    virtual bool isPostgres() const = 0;
    // The statement for `sql`, prepared once; owned by the connection.
    virtual SqlStatement &statement(const std::string &sql) = 0;
    // A statement without parameters or rows (schema, pragmas).
    virtual bool execute(const std::string &sql) = 0;
    // SQLite takes the write lock at once, so two writers never deadlock on an upgrade.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // Whether another writer of this process waits for the lock this one's transaction holds.
    virtual bool othersWaitToWrite() const { return false; }

    Failure failure() const { return m_failure; }
    const QString &errorString() const { return m_error; }

protected:
    Failure m_failure = Failure::none;
    QString m_error;
};
