#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>


// The cloud account's storage, in the relay's database (SQLite or PostgreSQL) through a
// connection of its own. Secrets never reach it in the clear: password proofs, session
// tokens and e-mail codes are kept as SHA-256 digests; bundles are stored as given.
class CloudStore
{
public:
    // `full`: a write failed on a full disk.
    enum class Result { ok, notFound, conflict, denied, limited, full, failed };

    struct Account
    {
        QString id;
        QString email;
        QString salt;                  // empty: the account has no password
        qint64 ops = 0;
        qint64 mem = 0;
        QByteArray authHash;           // hex SHA-256 of the authKey
        std::optional<QString> bundle;
        qint64 bundleRev = 0;
        QStringList providers;         // "apple", "google"
        bool hasPassword() const { return !authHash.isEmpty(); }
    };

    struct Session
    {
        QString account;
        QString device;
        qint64 createdMs = 0;
        QByteArray tokenHash;
    };

    struct Link
    {
        QString id;
        QString account;
        QString epk;
        QString name;
        QString platform;
        std::optional<QString> sealed;
        qint64 expiresMs = 0;
    };

    struct Usage
    {
        qint64 requests = 0;
        qint64 tokens = 0;
    };

    // A count of events per key within a sliding window (code sends, failed sign-ins). The
    // last `reserved` of `most` are kept for a newcomer: an event whose every key that
    // `names` the asker has none within its window.
    struct Limit
    {
        QString key;
        qint64 windowMs = 0;
        int most = 0;
        int reserved = 0;
        bool names = false;
    };

    explicit CloudStore(const QString &url);
    ~CloudStore();
    bool open(QString *error);
    // The server's secret that e-mail codes are stored under.
    void setCodeKey(const QByteArray &key) { m_codeKey = key; }
    // A session unused this long is over.
    static constexpr qint64 sessionIdleMs = 90ll * 24 * 60 * 60 * 1000;
    // Whether the last failure was a full disk.
    bool isFull() const { return m_full; }

    static QByteArray sha256Hex(const QByteArray &data);
    static bool equalDigests(const QByteArray &a, const QByteArray &b);

    Result accountByEmail(const QString &email, Account *out);
    Result accountById(const QString &id, Account *out);
    // `conflict` when the address is taken.
    Result createAccount(Account *account);
    // Sets the password; the bundle is replaced (nullopt drops it) and its revision moves on.
    Result setPassword(const QString &account, const QString &salt, qint64 ops, qint64 mem, const QByteArray &authHash,
                       const std::optional<QString> &bundle);
    // Compare-and-set: `conflict` with `current` filled when the revision moved on.
    Result putBundle(const QString &account, const QString &bundle, qint64 expectedRev, qint64 *newRev,
                     Account *current);
    Result deleteAccount(const QString &account);

    Result identityAccount(const QString &provider, const QString &subject, Account *out);
    Result addIdentity(const QString &provider, const QString &subject, const QString &account);

    // One code per address and purpose; a new one replaces the old. Every limit is checked
    // and counted first (`limited`).
    Result storeCode(const QString &email, const QString &purpose, const QString &code, qint64 lifetimeMs,
                     const QList<Limit> &limits);
    Result dropCode(const QString &email, const QString &purpose);
    // `denied` for a wrong, expired or missing code, `limited` once `maxTries` wrong ones were
    // made; a right code is used up.
    Result useCode(const QString &email, const QString &purpose, const QString &code, int maxTries);

    // Counts one event against each limit unless one is already reached (`limited`).
    Result countEvent(const QList<Limit> &limits);
    // Keys of the limits: "send", "sends" and "login" per address are removed with the account.
    static QString eventKey(const char *kind, const QString &subject);
    Result clearEvents(const QString &key);

    // A fresh random token; only its digest is stored.
    Result createSession(const QString &account, const QString &device, QString *token);
    Result session(const QByteArray &tokenHash, Session *out);
    Result endSession(const QByteArray &tokenHash);
    // Every session of the account but `keep` (empty: all of them).
    Result endSessions(const QString &account, const QByteArray &keep);
    Result endDeviceSessions(const QString &account, const QString &device, qint64 beforeMs);

    Result createLink(const Link &link, int mostOpen);
    Result openLinks(const QString &account, QList<Link> *out);
    Result link(const QString &account, const QString &id, Link *out);
    // Written once: `conflict` when already answered, `notFound` when gone.
    Result answerLink(const QString &account, const QString &id, const QString &sealed);
    Result deleteLink(const QString &account, const QString &id);

    // The Apple callback's form post, kept by its state until the app's exchange takes it.
    Result putOAuthState(const QString &state, const QString &idToken, const QString &error, qint64 lifetimeMs);
    Result takeOAuthState(const QString &state, QString *idToken, QString *error);

    Result usage(const QString &account, const QString &day, Usage *out);
    // Counts a request unless a limit is already reached (`limited`).
    Result startRequest(const QString &account, const QString &day, qint64 requestLimit, qint64 tokenLimit);
    Result addTokens(const QString &account, const QString &day, qint64 tokens);

    QString errorString() const { return m_error; }
    // Ends every statement still open; called once a request has read what it needs.
    void release();

    // Wall clock of every expiry and limit; tests set it.
    std::function<qint64()> now;

private:
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &binds = {});
    bool begin();
    void rollback();
    bool commit();
    Result finish(Result result);
    Result readAccount(const QString &where, const QVariant &key, Account *out, bool lock);
    Result checkLimits(const QList<Limit> &limits);
    QString forUpdate() const;
    QByteArray codeDigest(const QByteArray &salt, const QString &email, const QString &purpose,
                          const QString &code) const;
    void noteError(const QSqlError &error);
    Result failure() const { return m_full ? Result::full : Result::failed; }

    QHash<QString, QSqlQuery> m_queries;
    QString m_url;
    QString m_connection;
    bool m_postgres = false;
    bool m_inTransaction = false;
    bool m_full = false;
    QByteArray m_codeKey;
    QString m_error;
};
