/*
 * Keeps circles, batches, blobs, links and pairing attempts in one SQLite or PostgreSQL database,
 * with the SQL text chosen by dialect. A store is opened first, and its tables exist once
 * migrate() has run. Uploads and blobs share the counters in the circle's row: usage is charged
 * there before the data is inserted, and a circle nobody has bound yet is created on its first
 * write. Apart from migrate() and removeCircle(), the methods begin no transaction, so the caller
 * has to hold one around a write and roll it back on any result but ok, or a charge could outlive
 * the data it was made for.
 */
#include "RelayStore.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

// A statement's run, reset when it goes out of scope: an SQLite read ends its snapshot then.
class Run
{
public:
    explicit Run(SqlStatement &statement)
        : m_statement(statement)
    {
    }
    // Early returns are common below, so the reset sits in the destructor: the same statement can
    // then be bound and run again by the next call whichever way this one ended.
    ~Run() { m_statement.reset(); }
    SqlStatement *operator->() { return &m_statement; }

private:
    SqlStatement &m_statement;
};

// CRYPTO_memcmp takes the same time wherever the first difference lies. It reads the same number
// of bytes from both sides, so the sizes have to be compared first.
bool sameHash(std::string_view stored, std::string_view given)
{
    return stored.size() == given.size() && CRYPTO_memcmp(stored.data(), given.data(), stored.size()) == 0;
}

// The view borrows the array's buffer without a copy: it holds only while the array lives
// unchanged.
std::string_view bytes(const QByteArray &data)
{
    return std::string_view(data.constData(), std::size_t(data.size()));
}

// Both halves of a pairing are rows of the links table: channel "abc" gives "pair/abc/req" and
// "pair/abc/ans". They so inherit the lifetime and the write-once rule of putLink() and getLink().
std::string pairKey(std::string_view channel, RelayStore::PairSlot slot)
{
    std::string key = "pair/";
    key += channel;
    key += slot == RelayStore::PairSlot::request ? "/req" : "/ans";
    return key;
}

const std::string checkTokenSql = "SELECT token_hash, created_ms FROM circles WHERE id = ?1";
// Ids and sizes come from the listing index alone; PostgreSQL bounds the rows inside a
// lateral join, since it would otherwise sort every batch of the circle.
const std::string listSqlite = "SELECT c.token_hash, b.id, b.size FROM circles c LEFT JOIN batches b ON b.circle = c.id "
                               "AND b.id > ?2 WHERE c.id = ?1 ORDER BY b.id LIMIT ?3";
// The left join keeps the circle's row when no batch follows ?2, which lets list() tell an empty
// listing from an unknown circle.
const std::string listPostgres = "SELECT c.token_hash, b.id, b.size FROM circles c LEFT JOIN LATERAL (SELECT id, size "
                                 "FROM batches WHERE circle = c.id AND id > ?2 ORDER BY id LIMIT ?3) b ON TRUE WHERE "
                                 "c.id = ?1 ORDER BY b.id";
// The token hash comes back even when the batch does not exist, with a null body beside it: one
// query answers for an unknown circle, a wrong token and a missing batch.
const std::string downloadSql = "SELECT c.token_hash, b.data FROM circles c LEFT JOIN batches b ON b.circle = c.id "
                                "AND b.id = ?2 WHERE c.id = ?1";
const std::string getBlobSql = "SELECT c.token_hash, b.data FROM circles c LEFT JOIN blobs b ON b.circle = c.id AND "
                               "b.hash = ?2 WHERE c.id = ?1";
const std::string getLinkSql = "SELECT data FROM links WHERE channel = ?1 AND created_ms >= ?2";
// A sum over no circles is null, hence the COALESCE. PostgreSQL sums BIGINT as NUMERIC, hence the
// cast back.
const std::string storedBytesSql = "SELECT CAST(COALESCE(SUM(used_bytes), 0) AS BIGINT) FROM circles";
// The row lock orders every writer of one circle, on every server process, so batch ids are
// listed in the order they were stored.
const std::string lockSqlite = "SELECT token_hash, used_bytes, batch_count, closed_ms, created_ms, days_written, "
                               "last_day FROM circles WHERE id = ?1";
const std::string lockPostgres = "SELECT token_hash, used_bytes, batch_count, closed_ms, created_ms, days_written, "
                                 "last_day FROM circles WHERE id = ?1 FOR UPDATE";
// The token, the quota, the room and the charge in one statement, which takes the row lock
// too. ?5 the quota, ?6 the most batches, ?7 today, ?8 when an established circle was made at
// the latest, ?9 a young circle's allowance a day written, ?10 the room for an established
// circle, ?11 for a young one.
const std::string chargeTemplate =
    "UPDATE circles SET last_ms = $MAX(last_ms, ?3), seq = seq + 1, used_bytes = used_bytes + ?4, batch_count = "
    "batch_count + 1, days_written = days_written + (CASE WHEN last_day < ?7 THEN 1 ELSE 0 END), last_day = "
    "$MAX(last_day, ?7) WHERE id = ?1 AND token_hash = ?2 AND closed_ms = 0 AND batch_count < ?6 AND used_bytes + ?4 "
    "<= (CASE WHEN created_ms <= ?8 THEN ?5 ELSE $MIN(?5, ?9 * (days_written + (CASE WHEN last_day < ?7 THEN 1 ELSE 0 "
    "END))) END) AND ?4 <= (CASE WHEN created_ms <= ?8 THEN CAST(?10 AS BIGINT) ELSE CAST(?11 AS BIGINT) END) "
    "RETURNING last_ms, seq";

// SQLite's MAX and MIN with two arguments pick the larger or smaller value of a row, while in
// PostgreSQL those names are aggregates only. "$MAX(last_day, ?7)" becomes "MAX(last_day, ?7)" or
// "GREATEST(last_day, ?7)".
std::string dialect(std::string text, bool postgres)
{
    for (const auto &[from, sqlite, pg] : {std::tuple{"$MAX", "MAX", "GREATEST"}, std::tuple{"$MIN", "MIN", "LEAST"}}) {
        // No replacement contains a "$", so searching again from the same place always moves on to
        // the next marker.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, std::strlen(from), postgres ? pg : sqlite);
    }
    return text;
}

// Built once at start-up. The templates have to stay above these lines, as constants of one source
// file are initialised in the order they are written.
const std::string chargeSqlite = dialect(chargeTemplate, false);
const std::string chargePostgres = dialect(chargeTemplate, true);
const std::string insertBatchSql = "INSERT INTO batches(circle, id, size, data) VALUES(?1, ?2, ?3, ?4)";
const std::string closeCircleSql = "UPDATE circles SET closed_ms = ?2 WHERE id = ?1";
// The columns left out take their defaults: nothing used, no day written, and a closed_ms of 0,
// which means open.
const std::string createCircleSql = "INSERT INTO circles(id, token_hash, created_ms) VALUES(?1, ?2, ?3) ON CONFLICT "
                                    "DO NOTHING";
const std::string blobSizeSql = "SELECT LENGTH(data) FROM blobs WHERE circle = ?1 AND hash = ?2";
// ?2 is a change in size and may be negative; the sum stops at 0. last_ms and seq stay as they
// are, since only batch ids are made from them.
const std::string chargeBlobTemplate = "UPDATE circles SET used_bytes = $MAX(0, used_bytes + ?2), days_written = "
                                       "days_written + (CASE WHEN last_day < ?3 THEN 1 ELSE 0 END), last_day = "
                                       "$MAX(last_day, ?3) WHERE id = ?1";
const std::string chargeBlobSqlite = dialect(chargeBlobTemplate, false);
const std::string chargeBlobPostgres = dialect(chargeBlobTemplate, true);
// A blob written again under the same hash replaces the old data, so its charge is the difference
// in size and not the whole size.
const std::string putBlobSql = "INSERT INTO blobs(circle, hash, data) VALUES(?1, ?2, ?3) ON CONFLICT (circle, hash) DO "
                               "UPDATE SET data = excluded.data";
const std::string dropLapsedLinkSql = "DELETE FROM links WHERE channel = ?1 AND created_ms < ?2";
const std::string putLinkSql = "INSERT INTO links(channel, data, created_ms) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING";
// The counts are the client's distinct channels, its writes to this channel, and all its rows for
// this channel. As an aggregate without GROUP BY it yields exactly one row, even for a new client.
const std::string pairAttemptsSql = "SELECT COUNT(DISTINCT channel), SUM(CASE WHEN channel = ?1 AND write = 1 THEN 1 "
                                    "ELSE 0 END), SUM(CASE WHEN channel = ?1 THEN 1 ELSE 0 END) FROM pair_attempts "
                                    "WHERE client = ?2 AND at_ms >= ?3";
const std::string countPairSql = "INSERT INTO pair_attempts(client, channel, write, at_ms) VALUES(?1, ?2, ?3, ?4)";

} // namespace

RelayStore::RelayStore(std::unique_ptr<SqlConnection> connection, std::function<qint64()> clock)
    : m_sql(std::move(connection))
    , m_clock(std::move(clock))
{
}

// Only connects. The tables are made or brought up to date by migrate(), which the other methods
// rely on.
std::unique_ptr<RelayStore> RelayStore::open(const QString &url, std::function<qint64()> clock, QString *error)
{
    std::unique_ptr<SqlConnection> connection = SqlConnection::open(url, error);
    if (!connection)
        return nullptr;
    return std::unique_ptr<RelayStore>(new RelayStore(std::move(connection), std::move(clock)));
}

// A full disk gets the same result as too little room under the storage limit, so callers handle
// both alike; other database errors become failed.
RelayStore::Result RelayStore::failure() const
{
    return m_sql->failure() == SqlConnection::Failure::full ? Result::full : Result::failed;
}

// Creates what is missing, then brings an older schema up to date in one transaction. `error` is
// written without a null check, so it must point to a string.
bool RelayStore::migrate(QString *error)
{
    const bool postgres = m_sql->isPostgres();
    const std::string blobType = postgres ? "BYTEA" : "BLOB";
    // Ids are listed in byte order on every node, whatever the database's own collation.
    const std::string idType = postgres ? "TEXT COLLATE \"C\"" : "TEXT";
    const std::string script[] = {
        "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS circles(id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, last_ms BIGINT NOT NULL "
        "DEFAULT 0, seq BIGINT NOT NULL DEFAULT 0, used_bytes BIGINT NOT NULL DEFAULT 0, batch_count BIGINT NOT NULL "
        "DEFAULT 0, created_ms BIGINT NOT NULL DEFAULT 0, closed_ms BIGINT NOT NULL DEFAULT 0, days_written BIGINT NOT "
        "NULL DEFAULT 0, last_day BIGINT NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS batches(circle TEXT NOT NULL, id " + idType + " NOT NULL, size BIGINT NOT NULL, "
        "data " + blobType + " NOT NULL, PRIMARY KEY(circle, id))",
        // Listings read ids and sizes from this index alone, never the rows with their data.
        "CREATE INDEX IF NOT EXISTS batches_listing ON batches(circle, id, size)",
        "CREATE TABLE IF NOT EXISTS blobs(circle TEXT NOT NULL, hash TEXT NOT NULL, data " + blobType + " NOT NULL, "
        "PRIMARY KEY(circle, hash))",
        "CREATE TABLE IF NOT EXISTS links(channel TEXT PRIMARY KEY, data " + blobType + " NOT NULL, created_ms BIGINT "
        "NOT NULL)",
        "CREATE TABLE IF NOT EXISTS pair_attempts(client TEXT NOT NULL, channel TEXT NOT NULL, write INTEGER NOT NULL, "
        "at_ms BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS pair_attempts_client ON pair_attempts(client, at_ms)",
    };
    // These statements change nothing where the tables exist already. A column added to a CREATE
    // TABLE here therefore reaches an older database only through an ALTER TABLE step below.
    for (const auto &statement : script) {
        if (!m_sql->execute(statement)) {
            *error = m_sql->errorString();
            return false;
        }
    }
    const auto fail = [&] {
        *error = m_sql->errorString();
        m_sql->rollback();
        return false;
    };
    if (!m_sql->begin())
        return fail();
    // The row lock (PostgreSQL) or the write lock (SQLite) lets one process migrate.
    SqlStatement &read = m_sql->statement(postgres ? "SELECT version FROM schema_version FOR UPDATE"
                                                   : "SELECT version FROM schema_version");
    std::optional<qint64> version;
    {
        // The block resets the read before the steps alter the tables. An empty schema_version
        // leaves `version` unset, which marks a fresh database.
        Run run(read);
        if (!run->run())
            return fail();
        if (run->next())
            version = run->integer(0);
    }
    const std::string setVersion = "UPDATE schema_version SET version = " + std::to_string(schemaVersion);
    std::vector<std::string> steps;
    if (!version) {
        // A fresh database: its tables are already the current ones.
        steps.push_back("INSERT INTO schema_version(version) VALUES(" + std::to_string(schemaVersion) + ")");
    } else if (*version >= 1 && *version <= 4) {
        // Version 1 kept no usage per circle: it is counted once from what is stored.
        if (*version == 1) {
            // Steps add up: version 1 passes through every block below, while version 3 only gains
            // closed_ms and the two day columns. Columns are added before the UPDATE that fills
            // them.
            steps.push_back("ALTER TABLE circles ADD COLUMN used_bytes BIGINT NOT NULL DEFAULT 0");
            steps.push_back("ALTER TABLE circles ADD COLUMN batch_count BIGINT NOT NULL DEFAULT 0");
            steps.push_back("UPDATE circles SET used_bytes = (SELECT COALESCE(SUM(size), 0) FROM batches WHERE "
                            "batches.circle = circles.id) + (SELECT COALESCE(SUM(LENGTH(data)), 0) FROM blobs WHERE "
                            "blobs.circle = circles.id), batch_count = (SELECT COUNT(*) FROM batches WHERE "
                            "batches.circle = circles.id)");
        }
        // Version 2 kept no age: a circle is as old as its first batch.
        if (*version <= 2) {
            steps.push_back("ALTER TABLE circles ADD COLUMN created_ms BIGINT NOT NULL DEFAULT 0");
            // A batch id starts with its time as 15 digits, so the smallest id is the oldest:
            // "001700000000000-0000002a" gives 1700000000000. A circle without batches falls back
            // to last_ms.
            steps.push_back("UPDATE circles SET created_ms = COALESCE((SELECT CAST(SUBSTR(MIN(id), 1, 15) AS BIGINT) "
                            "FROM batches WHERE batches.circle = circles.id), last_ms)");
        }
        // Version 3 closed no circle: every one stays open.
        if (*version <= 3)
            steps.push_back("ALTER TABLE circles ADD COLUMN closed_ms BIGINT NOT NULL DEFAULT 0");
        // Version 4 counted no days written: a circle counts as written on every day from its
        // first batch to its last.
        steps.push_back("ALTER TABLE circles ADD COLUMN days_written BIGINT NOT NULL DEFAULT 0");
        steps.push_back("ALTER TABLE circles ADD COLUMN last_day BIGINT NOT NULL DEFAULT 0");
        // The division drops the fraction: a last batch two and a half days after the first gives
        // 2 + 1 = 3 days. A single moment counts as one day.
        steps.push_back("UPDATE circles SET days_written = CASE WHEN last_ms > created_ms THEN (last_ms - created_ms) / "
                        + std::to_string(dayMs) + " + 1 ELSE 1 END, last_day = last_ms / " + std::to_string(dayMs));
        // The version is raised in the same transaction as the columns, so a failed step leaves
        // the old number with the old tables and the next start tries again.
        steps.push_back(setVersion);
    } else if (*version != schemaVersion) {
        *error = QStringLiteral("the relay database has schema version %1; this server knows %2")
                     .arg(*version)
                     .arg(schemaVersion);
        m_sql->rollback();
        return false;
    }
    // For a database already at the current version the list is empty, and the commit just ends
    // the transaction that read the version.
    for (const auto &step : steps) {
        if (!m_sql->execute(step))
            return fail();
    }
    if (!m_sql->commit()) {
        *error = m_sql->errorString();
        return false;
    }
    return true;
}

// `isEstablished` may be null. Otherwise it is filled in whenever the circle exists, before the
// token is compared, so it is set on forbidden too.
RelayStore::Result RelayStore::checkToken(std::string_view circle, std::string_view tokenHash, bool *isEstablished)
{
    Run run(m_sql->statement(checkTokenSql));
    run->bindText(1, circle);
    if (!run->run())
        return failure();
    if (!run->next())
        return Result::notFound;
    if (isEstablished)
        *isEstablished = established(run->integer(1));
    return sameHash(run->text(0), tokenHash) ? Result::ok : Result::forbidden;
}

RelayStore::Result RelayStore::list(std::string_view circle, std::string_view tokenHash, std::string_view after,
                                    int limit, const std::function<void(std::string_view, qint64)> &row, bool *more)
{
    Run run(m_sql->statement(sql(listSqlite, listPostgres)));
    run->bindText(1, circle);
    run->bindText(2, after);
    // One row more than asked for shows whether the listing goes on. With a limit of 2 and three
    // newer batches, two reach `row` and the third only sets `more`.
    run->bind(3, qint64(limit) + 1);
    if (!run->run())
        return failure();
    *more = false;
    int rows = 0;
    bool first = true;
    while (run->next()) {
        // Each row carries the same token hash, so the first one decides, before any id is handed
        // out.
        if (first && !sameHash(run->text(0), tokenHash))
            return Result::forbidden;
        first = false;
        // A null id comes from the left join: the circle exists but has nothing after `after`.
        // `first` is false by then, so the result is ok with no rows.
        if (run->isNull(1))
            break;
        if (rows == limit) {
            *more = true;
            break;
        }
        row(run->text(1), run->integer(2));
        ++rows;
    }
    return first ? Result::notFound : Result::ok;
}

// Shared by download() and getBlob(), whose queries have the same shape: token hash first, body
// second. `out` is written only on ok.
RelayStore::Result RelayStore::readBody(const std::string &sql, std::string_view circle, std::string_view tokenHash,
                                        std::string_view key, std::string *out)
{
    Run run(m_sql->statement(sql));
    run->bindText(1, circle);
    run->bindText(2, key);
    if (!run->run())
        return failure();
    if (!run->next())
        return Result::notFound;
    if (!sameHash(run->text(0), tokenHash))
        return Result::forbidden;
    // The data column is NOT NULL, so a null here means the join found no such batch or blob.
    if (run->isNull(1))
        return Result::notFound;
    out->assign(run->blob(1));
    return Result::ok;
}

RelayStore::Result RelayStore::download(std::string_view circle, std::string_view tokenHash, std::string_view id,
                                        std::string *out)
{
    return readBody(downloadSql, circle, tokenHash, id, out);
}

RelayStore::Result RelayStore::getBlob(std::string_view circle, std::string_view tokenHash, std::string_view hash,
                                       std::string *out)
{
    return readBody(getBlobSql, circle, tokenHash, hash, out);
}

RelayStore::Result RelayStore::getLink(std::string_view channel, std::string *out)
{
    Run run(m_sql->statement(getLinkSql));
    run->bindText(1, channel);
    // A link exactly linkLifetimeMs old is still served; putLink() and purge() drop only older
    // ones, so all of them agree on the edge.
    run->bind(2, now() - linkLifetimeMs);
    if (!run->run())
        return failure();
    if (!run->next())
        return Result::notFound;
    out->assign(run->blob(0));
    return Result::ok;
}

RelayStore::Result RelayStore::storedBytes(qint64 *out)
{
    Run run(m_sql->statement(storedBytesSql));
    // The sum always yields a row, so a missing one counts as a failure and not as an empty store.
    if (!run->run() || !run->next())
        return failure();
    *out = run->integer(0);
    return Result::ok;
}

// Checks the token and reads the counters that later decisions rest on. On PostgreSQL the lock
// lasts until the transaction ends, so those numbers stay true up to the write only if one
// transaction spans both. The values fill Row by position, so the order of the SELECT's columns
// matters.
RelayStore::Result RelayStore::lockCircle(std::string_view circle, std::string_view tokenHash, Row *row)
{
    Run run(m_sql->statement(sql(lockSqlite, lockPostgres)));
    run->bindText(1, circle);
    if (!run->run())
        return failure();
    if (!run->next())
        return Result::notFound;
    if (!sameHash(run->text(0), tokenHash))
        return Result::forbidden;
    *row = {run->integer(1), run->integer(2), run->integer(3), run->integer(4), run->integer(5), run->integer(6)};
    return Result::ok;
}

// What the circle may hold in all, not what is left. It has to match the CASE in the charge
// statement, which decides for batches.
qint64 RelayStore::allowance(const Row &row) const
{
    if (established(row.createdMs))
        return m_quota.bytes;
    // A write today opens a new day, so that day counts before it is charged. With 2 days written,
    // the last of them yesterday, the allowance is three times newCircleBytes, capped at the full
    // quota; had the last one been today, it would be twice.
    const qint64 days = row.daysWritten + (row.lastDay < today() ? 1 : 0);
    return std::min(m_quota.bytes, m_quota.newCircleBytes * std::max<qint64>(1, days));
}

// Ok does not mean that the circle is bound to this token, as an existing row is left alone. The
// caller has to check the hash again, through chargeBatch() or lockCircle().
RelayStore::Result RelayStore::createCircle(std::string_view circle, std::string_view tokenHash)
{
    Run run(m_sql->statement(createCircleSql));
    run->bindText(1, circle);
    run->bindText(2, tokenHash);
    run->bind(3, now());
    // Another process may have bound it meanwhile: what is stored then decides.
    return run->run() ? Result::ok : failure();
}

// Here notFound means that no row met all the conditions, be it the token, closing, a quota or the
// room; upload() finds out which. The SET expressions see the old row, so a new day is counted
// although last_day moves in the same statement.
RelayStore::Result RelayStore::chargeBatch(std::string_view circle, std::string_view tokenHash, qint64 bytes, qint64 room,
                                           qint64 *lastMs, qint64 *seq)
{
    Run run(m_sql->statement(sql(chargeSqlite, chargePostgres)));
    run->bindText(1, circle);
    run->bindText(2, tokenHash);
    run->bind(3, now());
    run->bind(4, bytes);
    run->bind(5, m_quota.bytes);
    run->bind(6, m_quota.batches);
    run->bind(7, today());
    run->bind(8, now() - establishedAfterMs);
    run->bind(9, m_quota.newCircleBytes);
    run->bind(10, room);
    // When less than the reserve is left this is negative, and no young circle's batch passes, not
    // even an empty one, while established circles can still use the rest.
    run->bind(11, room - m_quota.reservedStorageBytes);
    if (!run->run())
        return failure();
    if (!run->next())
        return Result::notFound;
    *lastMs = run->integer(0);
    *seq = run->integer(1);
    return Result::ok;
}

// Tries the charge first, so the usual upload needs one UPDATE and one INSERT; the reason for a
// refusal is looked up only afterwards.
RelayStore::Result RelayStore::upload(std::string_view circle, std::string_view tokenHash, const QByteArray &data,
                                      qint64 room, std::string *id, bool close)
{
    const qint64 size = data.size();
    if (size > room)
        return Result::full;
    qint64 lastMs = 0;
    qint64 seq = 0;
    Result charged = chargeBatch(circle, tokenHash, size, room, &lastMs, &seq);
    if (charged == Result::notFound) {
        // Not charged: an unknown circle, another's, a closed one, one past its quota or
        // allowance, or one the room left is too small for.
        Row row;
        const Result locked = lockCircle(circle, tokenHash, &row);
        if (locked == Result::ok) {
            // The token was right, so closing, the room or the quota refused the charge. They are
            // tested in that order, and the quota is what remains.
            if (row.closedMs != 0)
                return Result::conflict;
            return size > roomFor(row.createdMs, room) ? Result::full : Result::quota;
        }
        if (locked != Result::notFound)
            return locked;
        // A circle about to be made has one day's allowance. Checking that and the room before
        // createCircle() keeps a refused first upload from leaving an empty circle bound to its
        // token.
        if (size > std::min(m_quota.bytes, m_quota.newCircleBytes) || m_quota.batches < 1)
            return Result::quota;
        if (size > roomFor(now(), room))
            return Result::full;
        const Result created = createCircle(circle, tokenHash);
        if (created != Result::ok)
            return created;
        charged = chargeBatch(circle, tokenHash, size, room, &lastMs, &seq);
        // Another process may have bound the circle to a different token between the two tries,
        // which is told apart here from a limit that was reached.
        if (charged == Result::notFound)
            return lockCircle(circle, tokenHash, &row) == Result::forbidden ? Result::forbidden : Result::quota;
    }
    if (charged != Result::ok)
        return charged;
    // Ids grow per circle even when the clock steps back: never below the last one.
    char text[32];
    // Fixed widths make text order equal number order. Two batches in the millisecond
    // 1700000000000 with seq 41 and 42 become "001700000000000-00000029" and
    // "001700000000000-0000002a". The mask holds the second part to eight digits, so an id has 24
    // characters and fits the buffer.
    const int length = std::snprintf(text, sizeof text, "%015llu-%08llx", static_cast<unsigned long long>(lastMs),
                                     static_cast<unsigned long long>(seq & 0xffffffffll));
    id->assign(text, std::size_t(length));
    Run insert(m_sql->statement(insertBatchSql));
    insert->bindText(1, circle);
    insert->bindText(2, *id);
    insert->bind(3, size);
    insert->bindBlob(4, bytes(data));
    if (!insert->run())
        return failure();
    // Closing comes after the charge, which accepts only open circles: the closing batch is the
    // last one to get in.
    if (close) {
        Run closing(m_sql->statement(closeCircleSql));
        closing->bindText(1, circle);
        // 0 stands for open, so the time stored is at least 1.
        closing->bind(2, std::max<qint64>(now(), 1));
        if (!closing->run())
            return failure();
    }
    return Result::ok;
}

// Locks before it reads, because the charge is worked out here from the old blob's size and the
// counters. `charged` gets what the server's total changes by, and may be negative.
RelayStore::Result RelayStore::putBlob(std::string_view circle, std::string_view tokenHash, std::string_view hash,
                                       const QByteArray &data, qint64 room, qint64 *charged)
{
    Row row;
    Result locked = lockCircle(circle, tokenHash, &row);
    if (locked == Result::notFound) {
        if (data.size() > std::min(m_quota.bytes, m_quota.newCircleBytes))
            return Result::quota;
        if (data.size() > roomFor(now(), room))
            return Result::full;
        const Result created = createCircle(circle, tokenHash);
        if (created != Result::ok)
            return created;
        // Read again, since createCircle() does not tell whose token was stored. This also fills
        // `row` for the checks below.
        locked = lockCircle(circle, tokenHash, &row);
    }
    if (locked != Result::ok)
        return locked;
    if (row.closedMs != 0)
        return Result::conflict;
    qint64 oldSize = 0;
    {
        Run old(m_sql->statement(blobSizeSql));
        old->bindText(1, circle);
        old->bindText(2, hash);
        if (!old->run())
            return failure();
        if (old->next())
            oldSize = old->integer(0);
    }
    // Replacing a 5 MB blob with one of 3 MB gives -2 MB, and the same size again gives 0.
    const qint64 delta = data.size() - oldSize;
    // A blob that does not grow passes even when the circle is already over its allowance, so
    // usage can be brought down.
    if (delta > 0 && row.usedBytes + delta > allowance(row))
        return Result::quota;
    if (delta > roomFor(row.createdMs, room))
        return Result::full;
    {
        // Runs even when the size stays the same, as it also counts today as a day written. The
        // sum stops at 0: with 2 bytes used and a change of -5 it falls by 2, and `charged` then
        // reports -2 as well.
        Run charge(m_sql->statement(sql(chargeBlobSqlite, chargeBlobPostgres)));
        charge->bindText(1, circle);
        charge->bind(2, delta);
        charge->bind(3, today());
        if (!charge->run())
            return failure();
    }
    Run put(m_sql->statement(putBlobSql));
    put->bindText(1, circle);
    put->bindText(2, hash);
    put->bindBlob(3, bytes(data));
    if (!put->run())
        return failure();
    *charged = std::max(delta, -row.usedBytes);
    return Result::ok;
}

// Checks no token; that is up to the callers. The tables have no foreign keys, so each is emptied
// by its own statement, and only a surrounding transaction keeps a failure from leaving half a
// circle.
RelayStore::Result RelayStore::removeRows(std::string_view circle)
{
    for (const char *statement : {"DELETE FROM batches WHERE circle = ?1", "DELETE FROM blobs WHERE circle = ?1",
                                  "DELETE FROM circles WHERE id = ?1"}) {
        Run run(m_sql->statement(statement));
        run->bindText(1, circle);
        if (!run->run())
            return failure();
    }
    return Result::ok;
}

// An open circle goes at once, a closed one only when drainMs has passed since it was closed;
// before that the answer is conflict. `freed` is set before the rows are removed, so it counts
// only with ok.
RelayStore::Result RelayStore::deleteCircle(std::string_view circle, std::string_view tokenHash, qint64 *freed)
{
    Row row;
    const Result locked = lockCircle(circle, tokenHash, &row);
    if (locked != Result::ok)
        return locked;
    // Devices that were away still have to read the key change that closed it.
    if (row.closedMs != 0 && now() - row.closedMs < drainMs)
        return Result::conflict;
    *freed = row.usedBytes;
    return removeRows(circle);
}

RelayStore::Result RelayStore::putLink(std::string_view channel, const QByteArray &data)
{
    // One reading of the clock serves both statements, so the cutoff and the new link's time
    // belong together.
    const qint64 at = now();
    {
        // A lapsed link that purge() has not reached yet would still hold the channel, and the
        // insert would report a conflict over data that getLink() no longer returns.
        Run lapsed(m_sql->statement(dropLapsedLinkSql));
        lapsed->bindText(1, channel);
        lapsed->bind(2, at - linkLifetimeMs);
        if (!lapsed->run())
            return failure();
    }
    Run put(m_sql->statement(putLinkSql));
    put->bindText(1, channel);
    put->bindBlob(2, bytes(data));
    put->bind(3, at);
    if (!put->run())
        return failure();
    // Written before, here or by another process.
    return put->changes() == 1 ? Result::ok : Result::conflict;
}

// Limits what one client may try within the last linkLifetimeMs: how many channels it touches, and
// how often it writes to each.
RelayStore::Result RelayStore::countPairAttempt(std::string_view channel, std::string_view client, bool write)
{
    const qint64 at = now();
    {
        Run count(m_sql->statement(pairAttemptsSql));
        count->bindText(1, channel);
        count->bindText(2, client);
        count->bind(3, at - linkLifetimeMs);
        if (!count->run() || !count->next())
            return failure();
        const qint64 channels = count->integer(0);
        const qint64 writes = count->integer(1);
        const bool known = count->integer(2) > 0;
        // A client at its channel limit can go on with channels it has tried, but not start
        // another. If two writes were allowed per channel, the third would be refused. Refused
        // tries add no row, so they do not prolong the wait.
        if ((!known && channels >= maxPairChannelsPerClient) || (write && writes >= maxPairWritesPerChannel))
            return Result::tooMany;
        // A read of a channel the client tried already counts for nothing more, so a device
        // that polls keeps a few rows, not one a poll that each later count reads again.
        if (!write && known)
            return Result::ok;
    }
    // Reached by each allowed write and by the first read of a channel. Once that row is older
    // than the window, the next read adds a new one.
    Run insert(m_sql->statement(countPairSql));
    insert->bindText(1, client);
    insert->bindText(2, channel);
    insert->bind(3, write ? 1 : 0);
    insert->bind(4, at);
    return insert->run() ? Result::ok : failure();
}

// The attempt is counted before the link is written, so a write that ends in conflict uses up one
// too, unless the caller rolls it back.
RelayStore::Result RelayStore::putPair(std::string_view channel, PairSlot slot, std::string_view client,
                                       const QByteArray &data)
{
    const Result counted = countPairAttempt(channel, client, true);
    return counted == Result::ok ? putLink(pairKey(channel, slot), data) : counted;
}

// Although it reads, it can add an attempt row, so it needs a connection that may write.
RelayStore::Result RelayStore::getPair(std::string_view channel, PairSlot slot, std::string_view client,
                                       std::string *out)
{
    const Result counted = countPairAttempt(channel, client, false);
    return counted == Result::ok ? getLink(pairKey(channel, slot), out) : counted;
}

// Reads and counts skip rows this old already, so purging frees space without changing an answer,
// however late it runs. Pairing data goes along with the links.
RelayStore::Result RelayStore::purge()
{
    const qint64 before = now() - linkLifetimeMs;
    for (const char *statement : {"DELETE FROM links WHERE created_ms < ?1", "DELETE FROM pair_attempts WHERE at_ms < ?1"}) {
        Run run(m_sql->statement(statement));
        run->bind(1, before);
        if (!run->run())
            return failure();
    }
    return Result::ok;
}

// Appends to `out` without clearing it.
RelayStore::Result RelayStore::circles(CircleOrder order, QList<Circle> *out)
{
    // Bytes a day of its age, a day at least: what a circle filling the server fast shows.
    const std::string perDay = "used_bytes * " + std::to_string(dayMs) + " / " + (isPostgres() ? "GREATEST" : "MAX") + "("
        + std::to_string(dayMs) + ", ?1 - created_ms)";
    // The id settles ties, so equal circles keep the same order from call to call.
    const std::string orderBy = order == CircleOrder::size ? "used_bytes DESC, id"
        : order == CircleOrder::age                        ? "created_ms, id"
                                                           : "per_day DESC, id";
    // Multiplying before dividing keeps the precision of whole numbers. 30 MB in a circle three
    // days old gives 10 MB a day; 10 MB in one five hours old gives 10 MB too, as its age counts
    // as a full day.
    Run run(m_sql->statement("SELECT id, used_bytes, batch_count, created_ms, last_ms, days_written, " + perDay
                             + " AS per_day FROM circles ORDER BY " + orderBy));
    run->bind(1, now());
    if (!run->run())
        return failure();
    while (run->next()) {
        const std::string_view id = run->text(0);
        out->append({QString::fromUtf8(id.data(), qsizetype(id.size())), run->integer(1), run->integer(2),
                     run->integer(3), run->integer(4), run->integer(5), run->integer(6)});
    }
    return Result::ok;
}

// Unlike deleteCircle() it asks for no token and does not wait for a closed circle to drain. It
// begins its own transaction, so it must not be called inside another.
RelayStore::Result RelayStore::removeCircle(std::string_view circle, qint64 *freed)
{
    if (!begin())
        return failure();
    {
        // The lock keeps the usage from changing between this read and the removal, so `freed`
        // matches what goes. The block resets the statement before the rows are deleted.
        Run run(m_sql->statement(m_sql->isPostgres() ? "SELECT used_bytes FROM circles WHERE id = ?1 FOR UPDATE"
                                                     : "SELECT used_bytes FROM circles WHERE id = ?1"));
        run->bindText(1, circle);
        if (!run->run()) {
            rollback();
            return failure();
        }
        if (!run->next()) {
            rollback();
            return Result::notFound;
        }
        *freed = run->integer(0);
    }
    const Result removed = removeRows(circle);
    if (removed != Result::ok) {
        rollback();
        return removed;
    }
    // Nothing is gone until the commit succeeds, so `freed` may be counted only on ok.
    return commit() ? Result::ok : failure();
}
