#pragma once

#include "SqlConnection.h"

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

    // PASSIVE copies what it can without waiting for anyone; TRUNCATE waits for readers and
    // writers to pause and leaves an empty log. False when the log could not be emptied.
    bool checkpoint(bool truncate);
    sqlite3 *handle() const { return m_db; }
    // Notes the error of the last call on the connection.
    bool noteResult(int code);

private:
    class Statement;
    SqliteConnection() = default;

    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
    // Statements that did not prepare, kept while callers may hold them.
    std::vector<std::unique_ptr<Statement>> m_unprepared;
};
