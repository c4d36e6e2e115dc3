#include "RelayStore.h"

#include "ServerDatabase.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <openssl/crypto.h>

RelayStore::RelayStore(const QString &url)
    : now([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_url(url)
    , m_connection(QStringLiteral("relay-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_postgres = url.startsWith(QLatin1String("postgresql://")) || url.startsWith(QLatin1String("postgres://"));
}

RelayStore::~RelayStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool RelayStore::open(QString *error)
{
    const std::optional<QSqlDatabase> opened = openServerDatabase(m_url, m_postgres, m_connection, error);
    if (!opened)
        return false;
    QSqlDatabase db = *opened;
    QSqlQuery q(db);
    QStringList script;
    if (!m_postgres)
        script << QStringLiteral("PRAGMA journal_mode=WAL");
    const QString blobType = m_postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    // Ids are listed in byte order on every node, whatever the database's own collation.
    const QString idType = m_postgres ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT");
    script << QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)")
           << QStringLiteral("CREATE TABLE IF NOT EXISTS circles(id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, "
                             "last_ms BIGINT NOT NULL DEFAULT 0, seq BIGINT NOT NULL DEFAULT 0, used_bytes BIGINT NOT NULL "
                             "DEFAULT 0, batch_count BIGINT NOT NULL DEFAULT 0)")
           << QStringLiteral("CREATE TABLE IF NOT EXISTS batches(circle TEXT NOT NULL, id %2 NOT NULL, size BIGINT "
                             "NOT NULL, data %1 NOT NULL, PRIMARY KEY(circle, id))")
                  .arg(blobType, idType)
           // Listings read ids and sizes from this index alone, never the rows with their data.
           << QStringLiteral("CREATE INDEX IF NOT EXISTS batches_listing ON batches(circle, id, size)")
           << QStringLiteral("CREATE TABLE IF NOT EXISTS blobs(circle TEXT NOT NULL, hash TEXT NOT NULL, data %1 NOT "
                             "NULL, PRIMARY KEY(circle, hash))")
                  .arg(blobType)
           << QStringLiteral("CREATE TABLE IF NOT EXISTS links(channel TEXT PRIMARY KEY, data %1 NOT NULL, "
                             "created_ms BIGINT NOT NULL)")
                  .arg(blobType)
           << QStringLiteral("CREATE TABLE IF NOT EXISTS pair_attempts(client TEXT NOT NULL, channel TEXT NOT NULL, "
                             "write INTEGER NOT NULL, at_ms BIGINT NOT NULL)")
           << QStringLiteral("CREATE INDEX IF NOT EXISTS pair_attempts_client ON pair_attempts(client, at_ms)");
    for (const auto &statement : script) {
        if (!q.exec(statement)) {
            *error = q.lastError().text();
            return false;
        }
    }
    return migrate(error);
}

// Version 1 kept no usage per circle: it is counted once from what is stored.
bool RelayStore::migrate(QString *error)
{
    if (!begin()) {
        *error = m_error;
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    const auto fail = [&] {
        *error = q.lastError().text();
        rollback();
        return false;
    };
    // The row lock (PostgreSQL) or the write lock (SQLite) lets one process migrate.
    if (!q.exec(m_postgres ? QStringLiteral("SELECT version FROM schema_version FOR UPDATE")
                           : QStringLiteral("SELECT version FROM schema_version")))
        return fail();
    if (!q.next()) {
        // A fresh database: its tables are already the current ones.
        if (!q.exec(QStringLiteral("INSERT INTO schema_version(version) VALUES(%1)").arg(schemaVersion)))
            return fail();
        return commit() || (*error = m_error, false);
    }
    const int version = q.value(0).toInt();
    if (version == 1) {
        const QStringList steps = {
            QStringLiteral("ALTER TABLE circles ADD COLUMN used_bytes BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE circles ADD COLUMN batch_count BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("UPDATE circles SET used_bytes = (SELECT COALESCE(SUM(size), 0) FROM batches WHERE "
                           "batches.circle = circles.id) + (SELECT COALESCE(SUM(LENGTH(data)), 0) FROM blobs WHERE "
                           "blobs.circle = circles.id), batch_count = (SELECT COUNT(*) FROM batches WHERE "
                           "batches.circle = circles.id)"),
            QStringLiteral("UPDATE schema_version SET version = %1").arg(schemaVersion),
        };
        for (const auto &step : steps) {
            if (!q.exec(step))
                return fail();
        }
    } else if (version != schemaVersion) {
        *error = QStringLiteral("the relay database has schema version %1; this server knows %2")
                     .arg(version)
                     .arg(schemaVersion);
        rollback();
        return false;
    }
    return commit() || (*error = m_error, false);
}

void RelayStore::checkpoint()
{
    if (m_postgres)
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(RESTART)")))
        qWarning("relay checkpoint failed: %s", qPrintable(q.lastError().text()));
}

void RelayStore::noteError(const QSqlError &error)
{
    m_error = error.text();
    m_full = m_full || isDiskFull(error, m_postgres);
}

RelayStore::Result RelayStore::charge(const QString &circle, qint64 bytes, qint64 batches)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT used_bytes, batch_count FROM circles WHERE id = ?"));
    q.addBindValue(circle);
    if (!exec(q) || !q.next())
        return failure();
    const qint64 usedBytes = q.value(0).toLongLong() + bytes;
    const qint64 usedBatches = q.value(1).toLongLong() + batches;
    if ((bytes > 0 && usedBytes > m_quota.bytes) || (batches > 0 && usedBatches > m_quota.batches))
        return Result::quota;
    QSqlQuery update(QSqlDatabase::database(m_connection, false));
    update.prepare(QStringLiteral("UPDATE circles SET used_bytes = ?, batch_count = ? WHERE id = ?"));
    update.addBindValue(qMax<qint64>(0, usedBytes));
    update.addBindValue(usedBatches);
    update.addBindValue(circle);
    return exec(update) ? Result::ok : failure();
}

bool RelayStore::exec(QSqlQuery &query)
{
    m_full = false;
    if (query.exec())
        return true;
    noteError(query.lastError());
    return false;
}

bool RelayStore::begin()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // SQLite: take the write lock at once so two writers never deadlock on an upgrade.
    m_full = false;
    const bool ok = q.exec(m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    if (!ok)
        noteError(q.lastError());
    return ok;
}

void RelayStore::rollback()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

bool RelayStore::commit()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    noteError(q.lastError());
    rollback();
    return false;
}

RelayStore::Result RelayStore::bindCircle(const QString &circle, const QByteArray &tokenHash, bool create)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The row lock orders every writer of one circle, on every server process.
    q.prepare(m_postgres ? QStringLiteral("SELECT token_hash FROM circles WHERE id = ? FOR UPDATE")
                         : QStringLiteral("SELECT token_hash FROM circles WHERE id = ?"));
    q.addBindValue(circle);
    if (!exec(q))
        return failure();
    if (q.next()) {
        const QByteArray stored = q.value(0).toString().toLatin1();
        if (stored.size() != tokenHash.size() || CRYPTO_memcmp(stored.constData(), tokenHash.constData(), size_t(stored.size())) != 0)
            return Result::forbidden;
        return Result::ok;
    }
    if (!create)
        return Result::notFound;
    QSqlQuery insert(QSqlDatabase::database(m_connection, false));
    insert.prepare(m_postgres ? QStringLiteral("INSERT INTO circles(id, token_hash) VALUES(?, ?) ON CONFLICT DO NOTHING")
                              : QStringLiteral("INSERT OR IGNORE INTO circles(id, token_hash) VALUES(?, ?)"));
    insert.addBindValue(circle);
    insert.addBindValue(QString::fromLatin1(tokenHash));
    if (!exec(insert))
        return failure();
    // Another process may have bound it in between: read back and lock what is stored.
    return bindCircle(circle, tokenHash, false);
}

RelayStore::Result RelayStore::checkToken(const QString &circle, const QByteArray &tokenHash)
{
    return bindCircle(circle, tokenHash, false);
}

RelayStore::Result RelayStore::upload(const QString &circle, const QByteArray &tokenHash, const QByteArray &data,
                                      QString *id)
{
    if (!begin())
        return failure();
    Result bound = bindCircle(circle, tokenHash, true);
    if (bound != Result::ok) {
        rollback();
        return bound;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT last_ms, seq FROM circles WHERE id = ?"));
    q.addBindValue(circle);
    if (!exec(q) || !q.next()) {
        rollback();
        return failure();
    }
    // Ids grow per circle even when the clock steps back: never below the last one.
    const qint64 lastMs = q.value(0).toLongLong();
    const qint64 seq = q.value(1).toLongLong() + 1;
    const qint64 ms = qMax(now(), lastMs);
    *id = QString::asprintf("%015llu-%08llx", static_cast<unsigned long long>(ms),
                            static_cast<unsigned long long>(seq & 0xffffffffll));
    const Result charged = charge(circle, data.size(), 1);
    if (charged != Result::ok) {
        rollback();
        return charged;
    }
    QSqlQuery update(QSqlDatabase::database(m_connection, false));
    update.prepare(QStringLiteral("UPDATE circles SET last_ms = ?, seq = ? WHERE id = ?"));
    update.addBindValue(ms);
    update.addBindValue(seq);
    update.addBindValue(circle);
    QSqlQuery insert(QSqlDatabase::database(m_connection, false));
    insert.prepare(QStringLiteral("INSERT INTO batches(circle, id, size, data) VALUES(?, ?, ?, ?)"));
    insert.addBindValue(circle);
    insert.addBindValue(*id);
    insert.addBindValue(qint64(data.size()));
    insert.addBindValue(data);
    if (!exec(update) || !exec(insert)) {
        rollback();
        return failure();
    }
    return commit() ? Result::ok : failure();
}

RelayStore::Result RelayStore::list(const QString &circle, const QByteArray &tokenHash, const QString &after,
                                    int limit, Listing *out)
{
    const Result bound = checkToken(circle, tokenHash);
    if (bound != Result::ok)
        return bound;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, size FROM batches WHERE circle = ? AND id > ? ORDER BY id LIMIT ?"));
    q.addBindValue(circle);
    // A null text would bind as NULL, and nothing is greater than NULL.
    q.addBindValue(after.isNull() ? QStringLiteral("") : after);
    q.addBindValue(limit + 1);
    if (!exec(q))
        return failure();
    while (q.next()) {
        if (out->items.size() == limit) {
            out->more = true;
            break;
        }
        out->items.append({q.value(0).toString(), q.value(1).toLongLong()});
    }
    return Result::ok;
}

RelayStore::Result RelayStore::download(const QString &circle, const QByteArray &tokenHash, const QString &id,
                                        QByteArray *out)
{
    return readData(circle, tokenHash, QStringLiteral("SELECT data FROM batches WHERE circle = ? AND id = ?"), id, out);
}

RelayStore::Result RelayStore::readData(const QString &circle, const QByteArray &tokenHash, const QString &sql,
                                        const QString &key, QByteArray *out)
{
    const Result bound = checkToken(circle, tokenHash);
    if (bound != Result::ok)
        return bound;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(circle);
    q.addBindValue(key);
    if (!exec(q))
        return failure();
    if (!q.next())
        return Result::notFound;
    *out = q.value(0).toByteArray();
    return Result::ok;
}

RelayStore::Result RelayStore::putBlob(const QString &circle, const QByteArray &tokenHash, const QString &hash,
                                       const QByteArray &data)
{
    if (!begin())
        return failure();
    const Result bound = bindCircle(circle, tokenHash, true);
    if (bound != Result::ok) {
        rollback();
        return bound;
    }
    // A blob written again replaces the old one: only the difference is charged.
    QSqlQuery old(QSqlDatabase::database(m_connection, false));
    old.prepare(QStringLiteral("SELECT LENGTH(data) FROM blobs WHERE circle = ? AND hash = ?"));
    old.addBindValue(circle);
    old.addBindValue(hash);
    if (!exec(old)) {
        rollback();
        return failure();
    }
    const qint64 oldSize = old.next() ? old.value(0).toLongLong() : 0;
    const Result charged = charge(circle, data.size() - oldSize, 0);
    if (charged != Result::ok) {
        rollback();
        return charged;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(m_postgres ? QStringLiteral("INSERT INTO blobs(circle, hash, data) VALUES(?, ?, ?) ON CONFLICT (circle, "
                                          "hash) DO UPDATE SET data = EXCLUDED.data")
                         : QStringLiteral("INSERT OR REPLACE INTO blobs(circle, hash, data) VALUES(?, ?, ?)"));
    q.addBindValue(circle);
    q.addBindValue(hash);
    q.addBindValue(data);
    if (!exec(q)) {
        rollback();
        return failure();
    }
    return commit() ? Result::ok : failure();
}

RelayStore::Result RelayStore::getBlob(const QString &circle, const QByteArray &tokenHash, const QString &hash,
                                       QByteArray *out)
{
    return readData(circle, tokenHash, QStringLiteral("SELECT data FROM blobs WHERE circle = ? AND hash = ?"), hash,
                    out);
}

RelayStore::Result RelayStore::deleteCircle(const QString &circle, const QByteArray &tokenHash)
{
    if (!begin())
        return failure();
    const Result bound = bindCircle(circle, tokenHash, false);
    if (bound != Result::ok) {
        rollback();
        return bound;
    }
    for (const auto &sql : {QStringLiteral("DELETE FROM batches WHERE circle = ?"),
                            QStringLiteral("DELETE FROM blobs WHERE circle = ?"),
                            QStringLiteral("DELETE FROM circles WHERE id = ?")}) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(sql);
        q.addBindValue(circle);
        if (!exec(q)) {
            rollback();
            return failure();
        }
    }
    return commit() ? Result::ok : failure();
}

RelayStore::Result RelayStore::putLink(const QString &channel, const QByteArray &data)
{
    const qint64 nowMs = now ? now() : QDateTime::currentMSecsSinceEpoch();
    if (!begin())
        return failure();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM links WHERE created_ms < ?"));
    q.addBindValue(nowMs - linkLifetimeMs);
    if (!exec(q)) {
        rollback();
        return failure();
    }
    q.prepare(QStringLiteral("SELECT 1 FROM links WHERE channel = ?"));
    q.addBindValue(channel);
    if (!exec(q)) {
        rollback();
        return failure();
    }
    if (q.next()) {
        rollback();
        return Result::conflict;
    }
    q.prepare(QStringLiteral("INSERT INTO links(channel, data, created_ms) VALUES(?, ?, ?)"));
    q.addBindValue(channel);
    q.addBindValue(data);
    q.addBindValue(nowMs);
    if (!exec(q)) {
        rollback();
        // Another node wrote the channel between the check and the insert.
        return m_full ? Result::full : Result::conflict;
    }
    return commit() ? Result::ok : failure();
}

RelayStore::Result RelayStore::getLink(const QString &channel, QByteArray *out)
{
    const qint64 nowMs = now ? now() : QDateTime::currentMSecsSinceEpoch();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT data FROM links WHERE channel = ? AND created_ms >= ?"));
    q.addBindValue(channel);
    q.addBindValue(nowMs - linkLifetimeMs);
    if (!exec(q))
        return failure();
    if (!q.next())
        return Result::notFound;
    *out = q.value(0).toByteArray();
    return Result::ok;
}

RelayStore::Result RelayStore::countPairAttempt(const QString &channel, const QString &client, bool write, qint64 nowMs)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM pair_attempts WHERE at_ms < ?"));
    q.addBindValue(nowMs - linkLifetimeMs);
    if (!exec(q))
        return failure();
    q.prepare(QStringLiteral("SELECT COUNT(DISTINCT channel), "
                             "SUM(CASE WHEN channel = ? AND write = 1 THEN 1 ELSE 0 END), "
                             "SUM(CASE WHEN channel = ? THEN 1 ELSE 0 END) FROM pair_attempts WHERE client = ?"));
    q.addBindValue(channel);
    q.addBindValue(channel);
    q.addBindValue(client);
    if (!exec(q) || !q.next())
        return failure();
    const qint64 channels = q.value(0).toLongLong();
    const qint64 writes = q.value(1).toLongLong();
    const bool known = q.value(2).toLongLong() > 0;
    if ((!known && channels >= maxPairChannelsPerClient) || (write && writes >= maxPairWritesPerChannel))
        return Result::tooMany;
    q.prepare(QStringLiteral("INSERT INTO pair_attempts(client, channel, write, at_ms) VALUES(?, ?, ?, ?)"));
    q.addBindValue(client);
    q.addBindValue(channel);
    q.addBindValue(write ? 1 : 0);
    q.addBindValue(nowMs);
    return exec(q) ? Result::ok : failure();
}

namespace {
QString pairKey(const QString &channel, RelayStore::PairSlot slot)
{
    return QStringLiteral("pair/") + channel + (slot == RelayStore::PairSlot::request ? QStringLiteral("/req")
                                                                                       : QStringLiteral("/ans"));
}
} // namespace

RelayStore::Result RelayStore::admitPairAttempt(const QString &channel, const QString &client, bool write)
{
    const qint64 nowMs = now ? now() : QDateTime::currentMSecsSinceEpoch();
    if (!begin())
        return failure();
    const Result counted = countPairAttempt(channel, client, write, nowMs);
    if (counted != Result::ok) {
        // The attempt itself is kept: a refused client stays refused.
        if (counted == Result::tooMany)
            commit();
        else
            rollback();
        return counted;
    }
    return commit() ? Result::ok : failure();
}

RelayStore::Result RelayStore::putPair(const QString &channel, PairSlot slot, const QString &client,
                                       const QByteArray &data)
{
    const Result admitted = admitPairAttempt(channel, client, true);
    return admitted == Result::ok ? putLink(pairKey(channel, slot), data) : admitted;
}

RelayStore::Result RelayStore::getPair(const QString &channel, PairSlot slot, const QString &client, QByteArray *out)
{
    const Result admitted = admitPairAttempt(channel, client, false);
    return admitted == Result::ok ? getLink(pairKey(channel, slot), out) : admitted;
}
