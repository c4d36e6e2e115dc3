#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

// Another connection holds the write lock: short waits, so a commit that ends a moment
// later is not followed by a long sleep, for five seconds in all.
int waitBriefly(void *, int attempt)
{
    constexpr int microsecondsInAll = 5'000'000;
    const int pause = attempt < 20 ? 50 : attempt < 100 ? 200 : 1000;
    const long long waited = attempt < 20 ? 50ll * attempt : attempt < 100 ? 1000 + 200ll * (attempt - 20)
                                                                             : 17'000 + 1000ll * (attempt - 100);
    if (waited >= microsecondsInAll)
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
    return 1;
}

} // namespace

class SqliteConnection::Statement final : public SqlStatement
{
public:
    Statement(SqliteConnection *connection, sqlite3_stmt *statement)
        : m_connection(connection)
        , m_statement(statement)
    {
    }
    ~Statement() override { sqlite3_finalize(m_statement); }

    void bind(int index, qint64 value) override { sqlite3_bind_int64(m_statement, index, value); }
    void bindText(int index, std::string_view text) override
    {
        // An empty text is a text: a null pointer would bind NULL, which nothing compares with.
        sqlite3_bind_text(m_statement, index, text.data() ? text.data() : "", int(text.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, std::string_view bytes) override
    {
        // Held by the caller until the statement is reset.
        sqlite3_bind_blob(m_statement, index, bytes.data() ? bytes.data() : "", int(bytes.size()), SQLITE_STATIC);
    }

    bool run() override
    {
        if (!m_statement)
            return m_connection->noteResult(SQLITE_ERROR);
        sqlite3_reset(m_statement);
        const int code = sqlite3_step(m_statement);
        m_pendingRow = code == SQLITE_ROW;
        if (code == SQLITE_ROW || code == SQLITE_DONE) {
            m_connection->m_failure = Failure::none;
            m_changes = code == SQLITE_DONE ? sqlite3_changes(m_connection->m_db) : 0;
            return true;
        }
        m_connection->noteResult(code);
        sqlite3_reset(m_statement);
        return false;
    }

    bool next() override
    {
        if (!m_statement)
            return false;
        if (m_pendingRow) {
            m_pendingRow = false;
            return true;
        }
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            m_connection->noteResult(code);
        return false;
    }

    bool isNull(int column) const override { return !m_statement || sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    std::string_view text(int column) const override
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return data ? std::string_view(data, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string_view();
    }
    std::string_view blob(int column) const override
    {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return data ? std::string_view(data, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string_view();
    }
    qint64 changes() const override { return m_changes; }
    void reset() override
    {
        if (!m_statement)
            return;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_pendingRow = false;
    }

private:
    SqliteConnection *m_connection;
    sqlite3_stmt *m_statement;
    qint64 m_changes = 0;
    bool m_pendingRow = false;
};

SqliteConnection::~SqliteConnection()
{
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::unique_ptr<SqliteConnection> out(new SqliteConnection);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &out->m_db, flags, nullptr) != SQLITE_OK) {
        *error = out->m_db ? QString::fromUtf8(sqlite3_errmsg(out->m_db))
                           : QStringLiteral("cannot open %1").arg(path);
        return nullptr;
    }
    sqlite3_extended_result_codes(out->m_db, 0);
    waitBrieflyOnLocks(out->m_db);
    // Pages are read through a mapping rather than a read call each, which a listing after
    // another connection's commit would otherwise repeat for every page.
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA mmap_size=268435456"}) {
        if (!out->execute(pragma)) {
            *error = out->m_error;
            return nullptr;
        }
    }
    sqlite3_wal_autocheckpoint(out->m_db, 0);
    return out;
}

void SqliteConnection::waitBrieflyOnLocks(sqlite3 *db)
{
    sqlite3_busy_handler(db, waitBriefly, nullptr);
}

bool SqliteConnection::noteResult(int code)
{
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) {
        m_failure = Failure::none;
        return true;
    }
    if (sqlite3_errcode(m_db) != SQLITE_OK)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int primary = code & 0xff;
    m_failure = primary == SQLITE_FULL ? Failure::full
        : primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Failure::retry
                                                               : Failure::other;
    return false;
}

SqlStatement &SqliteConnection::statement(const std::string &sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    sqlite3_stmt *prepared = nullptr;
    const int code = sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &prepared,
                                        nullptr);
    if (code != SQLITE_OK) {
        // Tried again the next time; meanwhile every run fails with the reason.
        sqlite3_finalize(prepared);
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (m_unprepared.size() >= 16)
            m_unprepared.erase(m_unprepared.begin());
        m_unprepared.push_back(std::make_unique<Statement>(this, nullptr));
        m_error = why;
        return *m_unprepared.back();
    }
    return *m_statements.emplace(sql, std::make_unique<Statement>(this, prepared)).first->second;
}

bool SqliteConnection::execute(const std::string &sql)
{
    return noteResult(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr));
}

bool SqliteConnection::begin()
{
    // Others of this process waiting for the lock get it first, for 20 ms at most.
    for (int i = 0; i < 100 && s_waiting.load(std::memory_order_relaxed) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return execute("BEGIN IMMEDIATE");
}

bool SqliteConnection::commit()
{
    if (execute("COMMIT"))
        return true;
    rollback();
    return false;
}

void SqliteConnection::rollback()
{
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::checkpoint(bool truncate)
{
    int logFrames = 0;
    int copied = 0;
    const int code = sqlite3_wal_checkpoint_v2(m_db, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE
                                                                       : SQLITE_CHECKPOINT_PASSIVE,
                                               &logFrames, &copied);
    return code == SQLITE_OK && (!truncate || logFrames == 0);
}

qint64 SqliteConnection::dataVersion()
{
    SqlStatement &version = statement("PRAGMA data_version");
    const qint64 out = version.run() ? version.integer(0) : -1;
    version.reset();
    return out;
}
