#pragma once

#include "SqlConnection.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

// An SQLite file in WAL mode with synchronous=NORMAL (a crash of the server loses no commit;
// a power loss may lose the last ones) and no checkpoints of its own: the server's
// checkpointer runs them off the request path.
class SqliteConnection final : public SqlConnection
{
public:
    ~SqliteConnection() override;
    static std::unique_ptr<SqliteConnection> open(const QString &path, QString *error);

    bool isPostgres() const override { return false; }
    SqlStatement &statement(const std::string &sql) override;
    bool execute(const std::string &sql) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool othersWaitToWrite() const override { return s_waiting.load(std::memory_order_relaxed) > 0; }

    // PASSIVE copies what it can without waiting for anyone; TRUNCATE waits for readers and
    // writers to pause and leaves an empty log. False when the log could not be emptied.
    bool checkpoint(bool truncate);
    // Changes whenever another connection, of this process or another, commits to the file.
    qint64 dataVersion();
    sqlite3 *handle() const { return m_db; }
    // While another connection holds the write lock, `db` waits in short steps, so a commit that
    // ends a moment later is not followed by a long sleep (SQLite's own steps reach 100 ms).
    static void waitBrieflyOnLocks(sqlite3 *db);

    // Held by a connection of this process that is about to take the write lock for a write of
    // its own (the account service's): the relay's writer, which would otherwise take it again
    // at once after each commit, lets it go first.
    class WantsWriteLock
    {
    public:
        WantsWriteLock() { s_waiting.fetch_add(1, std::memory_order_relaxed); }
        ~WantsWriteLock() { s_waiting.fetch_sub(1, std::memory_order_relaxed); }
        WantsWriteLock(const WantsWriteLock &) = delete;
        WantsWriteLock &operator=(const WantsWriteLock &) = delete;
    };
    // Notes the error of the last call on the connection.
    bool noteResult(int code);

private:
    class Statement;
    SqliteConnection() = default;

    static inline std::atomic<int> s_waiting{0};
    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
    // Statements that did not prepare, kept while callers may hold them.
    std::vector<std::unique_ptr<Statement>> m_unprepared;
};
