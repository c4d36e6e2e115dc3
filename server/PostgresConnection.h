#pragma once

#include "SqlConnection.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct pg_conn;

// A PostgreSQL connection through libpq: each statement is prepared once per connection (and
// again after a reconnect), then only executed, with its rows in binary.
class PostgresConnection final : public SqlConnection
{
public:
    ~PostgresConnection() override;
    static std::unique_ptr<PostgresConnection> open(const QString &url, QString *error);

    bool isPostgres() const override { return true; }
    SqlStatement &statement(const std::string &sql) override;
    bool execute(const std::string &sql) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;

private:
    class Statement;
    PostgresConnection() = default;
    // Reconnects a connection that was lost; its statements are prepared again on their next run.
    bool connected();
    // Notes why a result failed; true when it did not.
    bool noteResult(struct pg_result *result, bool rows);

    pg_conn *m_connection = nullptr;
    unsigned m_generation = 1;
    int m_names = 0;
    bool m_inTransaction = false;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
};
