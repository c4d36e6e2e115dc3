#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The relay's storage through Qt SQL: SQLite (one file, WAL) on one machine, or PostgreSQL
// shared by any number of server processes. Nothing lives between requests outside it.
class RelayStore
{
public:
    // `full`: the disk (or the database) is full; `quota`: the circle's quota is used up.
    enum class Result { ok, notFound, forbidden, conflict, tooMany, full, quota, failed };

    // What one circle may hold; a write past either bound gets `quota`.
    struct Quota
    {
        qint64 bytes = 2ll * 1024 * 1024 * 1024;
        qint64 batches = 200'000;
    };

    struct Listing
    {
        QList<QPair<QString, qint64>> items; // (id, size)
        bool more = false;
    };

    // `url`: a file path (SQLite) or "postgresql://user:password@host:port/db" (QPSQL).
    explicit RelayStore(const QString &url);
    ~RelayStore();
    bool open(QString *error);
    void setQuota(Quota quota) { m_quota = quota; }

    // A circle is bound to the token hash it first sees; any other hash is refused.
    Result checkToken(const QString &circle, const QByteArray &tokenHash);
    Result upload(const QString &circle, const QByteArray &tokenHash, const QByteArray &data, QString *id);
    Result list(const QString &circle, const QByteArray &tokenHash, const QString &after, int limit, Listing *out);
    Result download(const QString &circle, const QByteArray &tokenHash, const QString &id, QByteArray *out);
    Result putBlob(const QString &circle, const QByteArray &tokenHash, const QString &hash, const QByteArray &data);
    Result getBlob(const QString &circle, const QByteArray &tokenHash, const QString &hash, QByteArray *out);
    Result deleteCircle(const QString &circle, const QByteArray &tokenHash);

    // The link channel that hands a new device its circle: written once (`conflict` after),
    // read by the waiting device, gone after `linkLifetimeMs`.
    Result putLink(const QString &channel, const QByteArray &data);
    Result getLink(const QString &channel, QByteArray *out);
    static constexpr qint64 linkLifetimeMs = 10 * 60 * 1000;

    // The pair channel: a request slot and an answer slot per channel, each written once and
    // kept like a link. Every call counts as one attempt of the client on the channel; a
    // client past its bounds (too many writes to one channel, or too many channels, within
    // `linkLifetimeMs`) gets `tooMany` and nothing is read or written.
    enum class PairSlot { request, answer };
    Result putPair(const QString &channel, PairSlot slot, const QString &client, const QByteArray &data);
    Result getPair(const QString &channel, PairSlot slot, const QString &client, QByteArray *out);
    static constexpr int maxPairWritesPerChannel = 6;
    static constexpr int maxPairChannelsPerClient = 40;

    // SQLite: moves the write-ahead log into the database and starts it over. Readers that
    // never pause would otherwise keep the log from restarting, and it grows without end.
    void checkpoint();

    QString errorString() const { return m_error; }
    bool isPostgres() const { return m_postgres; }
    static constexpr int schemaVersion = 2;

    // Wall clock of batch ids; tests may set it.
    std::function<qint64()> now;

private:
    // One stored body of the circle by its key, after the token check.
    Result readData(const QString &circle, const QByteArray &tokenHash, const QString &sql, const QString &key,
                    QByteArray *out);
    Result bindCircle(const QString &circle, const QByteArray &tokenHash, bool create);
    bool exec(QSqlQuery &query);
    // `failed`, or `full` when the last error was a full disk.
    Result failure() const { return m_full ? Result::full : Result::failed; }
    void noteError(const class QSqlError &error);
    bool migrate(QString *error);
    // Adds to the circle's usage; `quota` when that passes a bound.
    Result charge(const QString &circle, qint64 bytes, qint64 batches);
    // Records one attempt; `tooMany` once the client is past its bounds.
    Result countPairAttempt(const QString &channel, const QString &client, bool write, qint64 nowMs);
    // The same in a transaction of its own: ok when the client may go on.
    Result admitPairAttempt(const QString &channel, const QString &client, bool write);
    bool begin();
    void rollback();
    bool commit();

    QString m_url;
    QString m_connection;
    bool m_postgres = false;
    bool m_full = false;
    Quota m_quota;
    QString m_error;
};
