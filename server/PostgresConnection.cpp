/*
 * Runs the relay's SQL over libpq behind the SqlConnection interface. Callers ask for a statement
 * by its text, bind values, run it and step through its rows; the statement stays cached under
 * that text. Before a run or a command, connected() restores a lost connection and raises
 * m_generation, which tells the statements that their prepared copies on the server are gone.
 * Results of runs, commands and commits pass through noteResult(), which keeps the error text and
 * the kind of failure. An open transaction blocks the reconnect, so its second half cannot run
 * alone on a fresh connection.
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

namespace {

// The types whose binary form the relay reads as integers.
constexpr Oid boolType = 16;
constexpr Oid int8Type = 20;
constexpr Oid int2Type = 21;
constexpr Oid int4Type = 23;

// Builds the number from the most significant byte down, the order PostgreSQL uses for binary
// integers. A two-byte column holding FF FE gives 65534; its top bit, bit 15, is set, so the bits
// above the column's width are filled with ones and the result is -2. Eight bytes need no filling,
// and a shift by 64 would be undefined. No bytes give 0.
qint64 bigEndian(const char *data, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | quint8(data[i]);
    // Sign-extended from the width of the column.
    if (bytes < 8 && bytes > 0 && (value >> (bytes * 8 - 1)) & 1)
        value |= ~quint64(0) << (bytes * 8);
    return qint64(value);
}

// "?1" becomes "$1"; the server's statements hold no question mark in a literal.
std::string numbered(const std::string &sql)
{
    std::string out = sql;
    // Only the mark changes, so the digits after it stay and "?12" turns into "$12".
    for (char &c : out) {
        if (c == '?')
            c = '$';
    }
    return out;
}

} // namespace

// One SQL text with its bound values and the rows of its latest run. The rows stay in libpq's
// result until the next run(), reset() or destruction, and the views from text() and blob() point
// into it, so they end there too.
class PostgresConnection::Statement final : public SqlStatement
{
public:
    Statement(PostgresConnection *connection, std::string sql, std::string name)
        : m_connection(connection)
        , m_sql(numbered(sql))
        , m_name(std::move(name))
    {
    }
    ~Statement() override { clear(); }

    void bind(int index, qint64 value) override
    {
        // Sent as decimal text, which the server turns into the parameter's own type. The longest
        // 64-bit value takes 20 characters with its sign.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        set(index, std::string_view(digits, std::size_t(end - digits)), 0);
    }
    void bindText(int index, std::string_view text) override { set(index, text, 0); }
    void bindBlob(int index, std::string_view bytes) override { set(index, bytes, 1); }

    bool run() override
    {
        clear();
        if (!m_connection->connected())
            return false;
        // m_prepared starts at 0 and m_generation at 1, so the first run prepares as well. The
        // number of bound values is taken as the number of parameters, so all are bound before
        // this; their types are left to the server.
        if (m_prepared != m_connection->m_generation) {
            PGresult *prepared = PQprepare(m_connection->m_connection, m_name.c_str(), m_sql.c_str(),
                                           int(m_values.size()), nullptr);
            const bool ok = m_connection->noteResult(prepared, false);
            PQclear(prepared);
            if (!ok)
                return false;
            m_prepared = m_connection->m_generation;
        }
        m_pointers.resize(m_values.size());
        m_lengths.resize(m_values.size());
        // Taken afresh for each run, since binding may move a string's bytes. data() is never
        // null, and libpq takes a null pointer for SQL NULL, so an empty value arrives as an empty
        // one.
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            m_pointers[i] = m_values[i].data();
            m_lengths[i] = int(m_values[i].size());
        }
        m_result = PQexecPrepared(m_connection->m_connection, m_name.c_str(), int(m_values.size()), m_pointers.data(),
                                  m_lengths.data(), m_formats.data(), 1);
        if (!m_connection->noteResult(m_result, true)) {
            clear();
            return false;
        }
        m_rows = PQntuples(m_result);
        m_row = -1;
        const char *tuples = PQcmdTuples(m_result);
        // Set before parsing: PQcmdTuples gives an empty string for a command that counts no rows,
        // and from_chars then leaves the 0 alone.
        m_changes = 0;
        std::from_chars(tuples, tuples + std::strlen(tuples), m_changes);
        return true;
    }

    // m_row starts at -1, so this is called once before the first row is read.
    bool next() override { return m_result && ++m_row < m_rows; }
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column); }
    qint64 integer(int column) const override
    {
        if (isNull(column))
            return 0;
        const char *data = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        // The binary form depends on the column's type. Integers and booleans are raw bytes; the
        // rest is read as decimal digits, so a text column holding "42" gives 42 and one holding
        // "abc" gives 0.
        switch (PQftype(m_result, column)) {
        case int8Type:
        case int4Type:
        case int2Type:
        case boolType:
            return bigEndian(data, length);
        default: {
            qint64 value = 0;
            std::from_chars(data, data + length, value);
            return value;
        }
        }
    }
    std::string_view text(int column) const override
    {
        return std::string_view(PQgetvalue(m_result, m_row, column), std::size_t(PQgetlength(m_result, m_row, column)));
    }
    std::string_view blob(int column) const override { return text(column); }
    qint64 changes() const override { return m_changes; }
    void reset() override
    {
        clear();
        // A body bound last time is not kept.
        for (std::string &value : m_values) {
            if (value.capacity() > 64 * 1024)
                std::string().swap(value);
        }
    }

private:
    void set(int index, std::string_view value, int format)
    {
        // Parameters count from 1, so a smaller index is not allowed. Binding ?3 first makes room
        // for three, and the other two are empty text until they are bound.
        const auto at = std::size_t(index - 1);
        if (m_values.size() <= at) {
            m_values.resize(at + 1);
            m_formats.resize(at + 1, 0);
        }
        m_values[at].assign(value);
        m_formats[at] = format;
    }
    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_row = -1;
    }

    PostgresConnection *m_connection;
    std::string m_sql;
    std::string m_name;
    unsigned m_prepared = 0;
    std::vector<std::string> m_values;
    std::vector<int> m_formats;
    // Kept from run to run, so a run allocates nothing of its own.
    std::vector<const char *> m_pointers;
    std::vector<int> m_lengths;
    PGresult *m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
    qint64 m_changes = 0;
};

PostgresConnection::~PostgresConnection()
{
    m_statements.clear();
    if (m_connection)
        PQfinish(m_connection);
}

// Blocks until the connection stands or fails. On failure it returns null with the reason in
// *error, which must not be null, and the destructor frees the failed connection.
std::unique_ptr<PostgresConnection> PostgresConnection::open(const QString &url, QString *error)
{
    std::unique_ptr<PostgresConnection> out(new PostgresConnection);
    out->m_connection = PQconnectdb(url.toUtf8().constData());
    if (!out->m_connection || PQstatus(out->m_connection) != CONNECTION_OK) {
        *error = out->m_connection ? QString::fromUtf8(PQerrorMessage(out->m_connection)).trimmed()
                                   : QStringLiteral("cannot reach PostgreSQL");
        return nullptr;
    }
    // Notices (a table that already exists) are not the server's log.
    PQsetNoticeProcessor(out->m_connection, [](void *, const char *) {}, nullptr);
    // The relay's statements have one good plan whatever their parameters: planned once, not
    // again at every run as PostgreSQL may choose for a statement with a LIMIT parameter.
    if (!out->execute("SET plan_cache_mode = force_generic_plan")) {
        *error = out->m_error;
        return nullptr;
    }
    return out;
}

bool PostgresConnection::connected()
{
    // PQstatus knows what the last call found out. A connection that dropped in silence therefore
    // fails one statement first, and the next call here resets it.
    if (PQstatus(m_connection) == CONNECTION_OK)
        return true;
    if (m_inTransaction) {
        // What the transaction did is gone with the connection: nothing runs until it is rolled back.
        m_error = QStringLiteral("the connection to PostgreSQL was lost");
        m_failure = Failure::retry;
        return false;
    }
    PQreset(m_connection);
    // Raised even when the reset fails: the old session and its prepared statements are gone
    // either way.
    ++m_generation;
    if (PQstatus(m_connection) == CONNECTION_OK)
        return true;
    m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    m_failure = Failure::retry;
    return false;
}

bool PostgresConnection::noteResult(PGresult *result, bool rows)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || (rows && status == PGRES_TUPLES_OK)) {
        m_failure = Failure::none;
        return true;
    }
    m_error = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection)).trimmed();
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // An SQLSTATE: 53100 is a full disk, 40P01 a deadlock, 40001 a serialization failure. The last
    // two, like a lost connection, may pass when the work is run again.
    const std::string_view code = state ? state : "";
    if (code == "53100")
        m_failure = Failure::full;
    else if (code == "40P01" || code == "40001" || PQstatus(m_connection) != CONNECTION_OK)
        m_failure = Failure::retry;
    else
        m_failure = Failure::other;
    return false;
}

SqlStatement &PostgresConnection::statement(const std::string &sql)
{
    // The same text gives the same object, so running it again ends the rows of its earlier run.
    // The reference holds as long as the connection.
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    auto made = std::make_unique<Statement>(this, sql, "relay_" + std::to_string(++m_names));
    return *m_statements.emplace(sql, std::move(made)).first->second;
}

bool PostgresConnection::execute(const std::string &sql)
{
    if (!connected())
        return false;
    PGresult *result = PQexec(m_connection, sql.c_str());
    const bool ok = noteResult(result, true);
    PQclear(result);
    return ok;
}

bool PostgresConnection::begin()
{
    // Cleared first, so that connected() may replace a lost connection: no transaction has begun
    // yet that could be torn.
    m_inTransaction = false;
    m_inTransaction = execute("BEGIN");
    return m_inTransaction;
}

bool PostgresConnection::commit()
{
    if (!connected())
        return false;
    PGresult *result = PQexec(m_connection, "COMMIT");
    bool ok = noteResult(result, false);
    // A transaction that failed earlier answers COMMIT with ROLLBACK.
    if (ok && std::strcmp(PQcmdStatus(result), "COMMIT") != 0) {
        ok = false;
        m_error = QStringLiteral("the transaction was rolled back");
        m_failure = Failure::retry;
    }
    PQclear(result);
    m_inTransaction = false;
    return ok;
}

void PostgresConnection::rollback()
{
    m_inTransaction = false;
    // Goes round connected(): a lost connection has dropped its transaction already, and an idle
    // one has nothing to undo.
    if (PQstatus(m_connection) == CONNECTION_OK && PQtransactionStatus(m_connection) != PQTRANS_IDLE) {
        PGresult *result = PQexec(m_connection, "ROLLBACK");
        PQclear(result);
    }
}
