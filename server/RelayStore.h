#pragma once

#include "SqlConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The relay's storage over one connection (SQLite: one file in WAL mode; PostgreSQL: shared
// by any number of server processes). Nothing lives between requests outside it. Each thread
// of the server has a store of its own; the writes run in transactions the writer opens
// around a group of them.
class RelayStore
{
public:
    // `full`: the disk, the database or the server's storage cap is full; `quota`: the
    // circle's quota is used up; `tooMany`: a client past a bound of its own.
    enum class Result { ok, notFound, forbidden, conflict, tooMany, full, quota, failed };

    // What one circle may hold; a write past either bound gets `quota`. A circle younger than
    // `establishedAfterMs` may hold `newCircleBytes` for each day it has been written to, and
    // cannot take the last `reservedStorageBytes` of the server's room, which circles that
    // already held data then keep to grow into.
    struct Quota
    {
        qint64 bytes = 2ll * 1024 * 1024 * 1024;
        qint64 batches = 200'000;
        qint64 newCircleBytes = 512ll * 1024 * 1024;
        qint64 reservedStorageBytes = 0;
    };
    static constexpr qint64 dayMs = 24 * 60 * 60 * 1000;
    static constexpr qint64 establishedAfterMs = 7 * dayMs;

    struct Circle
    {
        QString id;
        qint64 bytes = 0;
        qint64 batches = 0;
        qint64 createdMs = 0;
        qint64 lastWriteMs = 0;
        qint64 daysWritten = 0;
        // Bytes a day since it was made (a day at least).
        qint64 bytesPerDay = 0;
    };

    // `url`: a file path (SQLite) or "postgresql://user:password@host:port/db".
    static std::unique_ptr<RelayStore> open(const QString &url, std::function<qint64()> clock, QString *error);
    // Creates the tables, or brings older ones up to this version (one process at a time).
    bool migrate(QString *error);
    void setQuota(Quota quota) { m_quota = quota; }
    SqlConnection &connection() { return *m_sql; }
    bool isPostgres() const { return m_sql->isPostgres(); }
    QString errorString() const { return m_sql->errorString(); }
    // Whether the last failure may pass when the work is tried again (a deadlock, a lost connection).
    bool mayRetry() const { return m_sql->failure() == SqlConnection::Failure::retry; }

    // Reads. A circle is bound to the token hash (hex SHA-256) it first sees; any other hash
    // is refused. `established`: whether the circle is old enough to grow into the reserve.
    Result checkToken(std::string_view circle, std::string_view tokenHash, bool *established = nullptr);
    // Each batch after `after` in id order, at most `limit`; `more` when others follow.
    Result list(std::string_view circle, std::string_view tokenHash, std::string_view after, int limit,
                const std::function<void(std::string_view id, qint64 size)> &row, bool *more);
    Result download(std::string_view circle, std::string_view tokenHash, std::string_view id, std::string *out);
    Result getBlob(std::string_view circle, std::string_view tokenHash, std::string_view hash, std::string *out);
    Result getLink(std::string_view channel, std::string *out);
    // The bytes every circle holds.
    Result storedBytes(qint64 *out);

    // Writes, inside the writer's transaction. Nothing is written by one that is refused.
    bool begin() { return m_sql->begin(); }
    bool commit() { return m_sql->commit(); }
    void rollback() { m_sql->rollback(); }
    // The first upload to an unknown circle makes it; `room` is what the server may still store
    // (of which a circle that is not established leaves the reserve). A batch that `close`s the circle (the key
    // change that replaces it) is its last: later uploads and blobs get `conflict`, and the
    // circle cannot be deleted before `drainMs` have passed, so that a device that was away
    // still reads where the others went.
    Result upload(std::string_view circle, std::string_view tokenHash, const QByteArray &data, qint64 room,
                  std::string *id, bool close = false);
    static constexpr qint64 drainMs = 30ll * 24 * 60 * 60 * 1000;
    // A blob written again replaces the old one: only the difference is charged (`charged`).
    Result putBlob(std::string_view circle, std::string_view tokenHash, std::string_view hash, const QByteArray &data,
                   qint64 room, qint64 *charged);
    // `conflict` while a closed circle drains.
    Result deleteCircle(std::string_view circle, std::string_view tokenHash, qint64 *freed);

    // The link channel that hands a new device its circle: written once (`conflict` after),
    // read by the waiting device, gone after `linkLifetimeMs`.
    Result putLink(std::string_view channel, const QByteArray &data);
    static constexpr qint64 linkLifetimeMs = 10 * 60 * 1000;

    // The pair channel: a request slot and an answer slot per channel, each written once and
    // kept like a link. Every write, and the first read of a channel, counts as one attempt of
    // the client on the channel; a client past its bounds (too many writes to one channel, or
    // too many channels, within `linkLifetimeMs`) gets `tooMany` and nothing is read or written.
    enum class PairSlot { request, answer };
    Result putPair(std::string_view channel, PairSlot slot, std::string_view client, const QByteArray &data);
    Result getPair(std::string_view channel, PairSlot slot, std::string_view client, std::string *out);
    static constexpr int maxPairWritesPerChannel = 6;
    static constexpr int maxPairChannelsPerClient = 40;

    // What lapsed: links and pair attempts older than their lifetime.
    Result purge();

    // For the operator: every circle, the largest, the oldest or the fastest growing first, and
    // one removed with all it holds whoever owns it.
    enum class CircleOrder { size, age, growth };
    Result circles(CircleOrder order, QList<Circle> *out);
    Result removeCircle(std::string_view circle, qint64 *freed);

    static constexpr int schemaVersion = 5;

private:
    RelayStore(std::unique_ptr<SqlConnection> connection, std::function<qint64()> clock);
    qint64 now() const { return m_clock(); }
    // One stored body of the circle by its key, after the token check.
    Result readBody(const std::string &sql, std::string_view circle, std::string_view tokenHash, std::string_view key,
                    std::string *out);
    // `failed`, or `full` when the last failure was a full disk.
    Result failure() const;
    struct Row
    {
        qint64 usedBytes = 0;
        qint64 batches = 0;
        qint64 closedMs = 0;
        qint64 createdMs = 0;
        qint64 daysWritten = 0;
        qint64 lastDay = 0;
    };
    // The circle's row, locked for the writer's transaction; `notFound` or `forbidden` too.
    Result lockCircle(std::string_view circle, std::string_view tokenHash, Row *row);
    bool established(qint64 createdMs) const { return createdMs <= now() - establishedAfterMs; }
    qint64 today() const { return now() / dayMs; }
    // What the circle may hold once a write lands today.
    qint64 allowance(const Row &row) const;
    // Of `room`, what a circle made at `createdMs` may take.
    qint64 roomFor(qint64 createdMs, qint64 room) const
    {
        return established(createdMs) ? room : room - m_quota.reservedStorageBytes;
    }
    Result createCircle(std::string_view circle, std::string_view tokenHash);
    Result chargeBatch(std::string_view circle, std::string_view tokenHash, qint64 bytes, qint64 room, qint64 *lastMs,
                       qint64 *seq);
    Result removeRows(std::string_view circle);
    // Records one attempt; `tooMany` once the client is past its bounds.
    Result countPairAttempt(std::string_view channel, std::string_view client, bool write);
    // Which of two forms of a statement this database takes.
    const std::string &sql(const std::string &sqlite, const std::string &postgres) const
    {
        return m_sql->isPostgres() ? postgres : sqlite;
    }

    std::unique_ptr<SqlConnection> m_sql;
    std::function<qint64()> m_clock;
    Quota m_quota;
};
