/*
 * Keeps the cloud service's accounts, identities, sessions, codes, limits, links, sign-in states
 * and usage in SQL tables, on SQLite or PostgreSQL. open() must succeed before the other calls, as
 * it makes the connection and the tables. Statements pass through run(), which caches them
 * prepared by their SQL text and finishes earlier ones first, so a row's values must be read
 * before the next run(). Methods that check and then write call begin(), and leave through
 * finish(), which commits or rolls back according to the result. Failures come back as a Result,
 * with the database's message kept in m_error.
 */
#include "CloudStore.h"

#include "ServerDatabase.h"
#include "SqliteConnection.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace {

// Source of the code salts and session tokens. It returns exactly `count` bytes or ends the
// process, so callers have no failure to handle.
QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    // A server that cannot draw random bytes must not hand out guessable tokens.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        std::abort();
    return out;
}


// For columns declared NOT NULL and for comparisons: a null string is bound as an empty one. Where
// NULL carries a meaning, as in bundle, a typed null QVariant is bound instead.
QVariant text(const QString &value)
{
    // A null QString would bind as SQL NULL.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

} // namespace

// Opens nothing yet. Qt keeps connections in one process-wide table by name, so the random suffix
// stops two stores from sharing or closing each other's connection. `now` is a callable member,
// and the times stored and compared here are read through it.
CloudStore::CloudStore(const QString &url)
    : now([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_url(url)
    , m_connection(QStringLiteral("cloud-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Picks the SQL dialect and the locking for the whole class; a URL with neither prefix is
    // treated as SQLite.
    m_postgres = url.startsWith(QLatin1String("postgresql://")) || url.startsWith(QLatin1String("postgres://"));
}

CloudStore::~CloudStore()
{
    // The order matters: removeDatabase() needs every query and QSqlDatabase handle on the
    // connection gone first. So the cached statements go here, and the block below ends the life
    // of `db` before the removal.
    m_queries.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The lookup gives an invalid handle when the connection was never added, for example when
        // open() was not called.
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Gives 64 lower-case hex characters. createSession() stores tokens in this form, so session() and
// endSession() must be handed a hash made the same way.
QByteArray CloudStore::sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Keyed with the server's secret: six digits and a salt alone, read from a stolen row, are
// tried through in a moment; without the key they cannot be tried at all.
QByteArray CloudStore::codeDigest(const QByteArray &salt, const QString &email, const QString &purpose,
                                  const QString &code) const
{
    // The line breaks keep the fields apart, so that "ab" + "c" and "a" + "bc" give different
    // messages. With address and purpose inside, a digest stored for one purpose does not match
    // the same digits for another. Changing the order or the separators makes codes already stored
    // unusable.
    const QByteArray message = salt + '\n' + email.toUtf8() + '\n' + purpose.toUtf8() + '\n' + code.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Without a digest there is nothing sound to store or compare, so a failure ends the process.
    if (!HMAC(EVP_sha256(), m_codeKey.constData(), int(m_codeKey.size()),
              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), digest, &size))
        std::abort();
    return QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex();
}

// Called straight after a failing statement, before another one replaces its lastError(). m_full
// records separately whether the disk was full, which the text alone would not tell in a uniform
// way.
void CloudStore::noteError(const QSqlError &error)
{
    m_error = error.text();
    m_full = isDiskFull(error, m_postgres);
}

// Compares in a time that does not depend on where the digests differ. The sizes are checked first
// because CRYPTO_memcmp reads a.size() bytes from both; two empty digests count as unequal, so a
// blank stored value matches nothing.
bool CloudStore::equalDigests(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// `error` must not be null, as it is written on failure. It can run at each start, since the
// statements leave tables and indexes that already exist as they are.
bool CloudStore::open(QString *error)
{
    const std::optional<QSqlDatabase> opened = openServerDatabase(m_url, m_postgres, m_connection, error);
    if (!opened)
        return false;
    QSqlDatabase db = *opened;
    // IF NOT EXISTS also means that a column added to one of these statements does not reach a
    // table made earlier. Such a column needs its own step, like the one for used_ms below. No
    // foreign keys are declared, so deleteAccount() has to clear the dependent tables itself.
    const QStringList script = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_accounts(id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
                       "salt TEXT NOT NULL, ops BIGINT NOT NULL, mem BIGINT NOT NULL, auth_hash TEXT NOT NULL, "
                       "bundle TEXT, bundle_rev BIGINT NOT NULL, created_ms BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_identities(provider TEXT NOT NULL, subject TEXT NOT NULL, "
                       "account TEXT NOT NULL, PRIMARY KEY(provider, subject))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_sessions(token_hash TEXT PRIMARY KEY, account TEXT NOT NULL, "
                       "device TEXT NOT NULL, created_ms BIGINT NOT NULL, used_ms BIGINT NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS cloud_sessions_account ON cloud_sessions(account)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_codes(email TEXT NOT NULL, purpose TEXT NOT NULL, "
                       "salt TEXT NOT NULL, code_hash TEXT NOT NULL, expires_ms BIGINT NOT NULL, tries INTEGER NOT "
                       "NULL, PRIMARY KEY(email, purpose))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_events(key TEXT NOT NULL, at_ms BIGINT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS cloud_events_key ON cloud_events(key, at_ms)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_links(id TEXT PRIMARY KEY, account TEXT NOT NULL, epk TEXT "
                       "NOT NULL, name TEXT NOT NULL, platform TEXT NOT NULL, sealed TEXT, expires_ms BIGINT NOT "
                       "NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS cloud_links_account ON cloud_links(account)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_oauth(state TEXT PRIMARY KEY, id_token TEXT NOT NULL, "
                       "error TEXT NOT NULL, expires_ms BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_usage(account TEXT NOT NULL, day TEXT NOT NULL, requests "
                       "BIGINT NOT NULL, tokens BIGINT NOT NULL, PRIMARY KEY(account, day))"),
    };
    QSqlQuery q(db);
    // With a write-ahead log, SQLite readers can go on while another connection writes.
    if (!m_postgres && !q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        *error = q.lastError().text();
        return false;
    }
    for (const auto &statement : script) {
        if (!q.exec(statement)) {
            *error = q.lastError().text();
            return false;
        }
    }
    // Sessions of an older server carry no time of last use: they count from their creation.
    if (!q.exec(QStringLiteral("SELECT used_ms FROM cloud_sessions WHERE 1 = 0"))
        && !q.exec(QStringLiteral("ALTER TABLE cloud_sessions ADD COLUMN used_ms BIGINT NOT NULL DEFAULT 0"))) {
        // Another process may have added it meanwhile.
        if (!q.exec(QStringLiteral("SELECT used_ms FROM cloud_sessions WHERE 1 = 0"))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Binds are positional, in the order of the question marks. No value means that the statement
// failed and noteError() has kept the reason; a SELECT without rows still returns a query, on
// which next() is false.
std::optional<QSqlQuery> CloudStore::run(const QString &sql, const QVariantList &binds)
{
    // Prepared once per connection: on PostgreSQL a fresh statement costs two more round trips.
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // Rows are not buffered for going back: callers step with next() only and copy what they
        // need from a row before moving on.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            noteError(q.lastError());
            return std::nullopt;
        }
        it = m_queries.insert(sql, q);
    }
    // A statement left unfinished keeps SQLite's read snapshot open: reads would not see
    // what other servers wrote since, and a write would fail on the stale snapshot.
    release();
    QSqlQuery &q = *it;
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    // A write outside a transaction takes the write lock for itself.
    std::optional<SqliteConnection::WantsWriteLock> turn;
    // Whatever does not start with SELECT counts as a write, so a reading statement must start
    // with that word to avoid the lock. Inside a transaction begin() has already taken it.
    if (!m_postgres && !m_inTransaction && !sql.startsWith(QLatin1String("SELECT")))
        turn.emplace();
    if (!q.exec()) {
        noteError(q.lastError());
        // A statement the server dropped (a lost connection) is prepared again next time.
        m_queries.erase(it);
        return std::nullopt;
    }
    // The copy shares its state with the cached statement, so the release() in the next run() ends
    // this result too.
    return q;
}

// Makes the cached statements inactive but keeps them prepared. Results callers still hold from
// run() end with them.
void CloudStore::release()
{
    for (auto &query : m_queries)
        query.finish();
}

// Transactions do not nest. After true, each way out must pass through finish(), or commit() or
// rollback(), because m_inTransaction stays set until then and changes how run() locks.
bool CloudStore::begin()
{
    release();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // SQLite: the write lock at once, so two writers never deadlock on an upgrade.
    std::optional<SqliteConnection::WantsWriteLock> turn;
    if (!m_postgres)
        turn.emplace();
    if (!q.exec(m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) {
        noteError(q.lastError());
        return false;
    }
    m_inTransaction = true;
    return true;
}

// Does nothing without an open transaction. On PostgreSQL a failed statement blocks the rest of
// its transaction, and this ROLLBACK is what makes the connection usable again.
void CloudStore::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

bool CloudStore::commit()
{
    m_inTransaction = false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    // The error is noted before ROLLBACK reuses the query and replaces it. The rollback is needed
    // because a COMMIT that SQLite refuses can leave the transaction open, which would make the
    // next begin() fail.
    noteError(q.lastError());
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// Ends an open transaction: committed when the outcome is meant to be kept.
CloudStore::Result CloudStore::finish(Result result)
{
    // Without an open transaction the result passes through untouched.
    if (!m_inTransaction)
        return result;
    // `denied` is kept because useCode() returns it after counting a wrong try; rolled back, the
    // count would never grow and guessing would have no end. Other refusals, such as limited or
    // conflict, undo everything since begin(), clean-up deletes included.
    if (result == Result::ok || result == Result::denied)
        return commit() ? result : failure();
    rollback();
    return result;
}

// Appended to a SELECT whose row is about to be changed, so that a second PostgreSQL transaction
// waits for the first. SQLite has no such clause and needs none here, as BEGIN IMMEDIATE admits
// one writer at a time.
QString CloudStore::forUpdate() const
{
    return m_postgres ? QStringLiteral(" FOR UPDATE") : QString();
}

// `where` becomes part of the SQL text, so it must be a fixed column name, never input; the value
// goes in as a bind. `out` is written only on ok. `lock` has a lasting effect only inside a
// transaction, since the row lock ends with it.
CloudStore::Result CloudStore::readAccount(const QString &where, const QVariant &key, Account *out, bool lock)
{
    // The lock is a query of its own because PostgreSQL refuses FOR UPDATE on the optional side of
    // an outer join. Reading after it also shows what a transaction waited for has just written. A
    // missing row is no error here; the query below reports it.
    if (lock && m_postgres) {
        if (!run(QStringLiteral("SELECT id FROM cloud_accounts WHERE %1 = ? FOR UPDATE").arg(where), {key}))
            return Result::failed;
    }
    // The account and its identities in one query: one row per identity, or one without.
    auto q = run(QStringLiteral("SELECT a.id, a.email, a.salt, a.ops, a.mem, a.auth_hash, a.bundle, a.bundle_rev, "
                                "i.provider FROM cloud_accounts a LEFT JOIN cloud_identities i ON i.account = a.id "
                                "WHERE a.%1 = ? ORDER BY i.provider")
                     .arg(where),
                 {key});
    if (!q)
        return Result::failed;
    if (!q->next())
        return Result::notFound;
    Account account;
    account.id = q->value(0).toString();
    account.email = q->value(1).toString();
    account.salt = q->value(2).toString();
    account.ops = q->value(3).toLongLong();
    account.mem = q->value(4).toLongLong();
    account.authHash = q->value(5).toString().toLatin1();
    // NULL means that the account has no bundle, which stays distinct from an empty one.
    if (!q->value(6).isNull())
        account.bundle = q->value(6).toString();
    account.bundleRev = q->value(7).toLongLong();
    // The cursor already stands on the first row, hence do-while. An account without identities
    // gives one row with a NULL provider, skipped as empty; two subjects of the same provider list
    // it once.
    do {
        const QString provider = q->value(8).toString();
        if (!provider.isEmpty() && !account.providers.contains(provider))
            account.providers << provider;
    } while (q->next());
    *out = account;
    return Result::ok;
}

CloudStore::Result CloudStore::accountByEmail(const QString &email, Account *out)
{
    return readAccount(QStringLiteral("email"), email, out, false);
}

CloudStore::Result CloudStore::accountById(const QString &id, Account *out)
{
    return readAccount(QStringLiteral("id"), id, out, false);
}

// Fills in account->id before the insert, so the id means something only when the result is ok.
CloudStore::Result CloudStore::createAccount(Account *account)
{
    account->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto q = run(QStringLiteral("INSERT INTO cloud_accounts(id, email, salt, ops, mem, auth_hash, bundle, bundle_rev, "
                                "created_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (email) DO NOTHING"),
                 {account->id, account->email, text(account->salt), account->ops, account->mem,
                  text(QString::fromLatin1(account->authHash)),
                  account->bundle ? QVariant(*account->bundle) : QVariant(QMetaType(QMetaType::QString)),
                  account->bundleRev, now()});
    if (!q)
        return Result::failed;
    // The unique address decides, not an earlier lookup: if two requests create the same address,
    // one insert affects a row and the other affects none and gets conflict.
    return q->numRowsAffected() == 1 ? Result::ok : Result::conflict;
}

// Replaces the bundle along with the password, and clears it when none is given. The revision goes
// up in the same statement: if it was 4 it becomes 5, and a device still calling putBundle() with
// 4 gets a conflict instead of overwriting the new bundle.
CloudStore::Result CloudStore::setPassword(const QString &account, const QString &salt, qint64 ops, qint64 mem,
                                           const QByteArray &authHash, const std::optional<QString> &bundle)
{
    auto q = run(QStringLiteral("UPDATE cloud_accounts SET salt = ?, ops = ?, mem = ?, auth_hash = ?, bundle = ?, "
                                "bundle_rev = bundle_rev + 1 WHERE id = ?"),
                 {salt, ops, mem, QString::fromLatin1(authHash),
                  bundle ? QVariant(*bundle) : QVariant(QMetaType(QMetaType::QString)), account});
    if (!q)
        return Result::failed;
    return q->numRowsAffected() == 1 ? Result::ok : Result::notFound;
}

// Writes only over the revision the caller last saw. With 3 stored, two devices both sending
// expectedRev 3 end as one ok with revision 4 and one conflict.
CloudStore::Result CloudStore::putBundle(const QString &account, const QString &bundle, qint64 expectedRev,
                                         qint64 *newRev, Account *current)
{
    if (!begin())
        return Result::failed;
    Account stored;
    // Read with the lock, so the revision cannot change between the comparison and the update.
    const Result read = readAccount(QStringLiteral("id"), account, &stored, true);
    if (read != Result::ok)
        return finish(read);
    if (stored.bundleRev != expectedRev) {
        *current = stored;
        return finish(Result::conflict);
    }
    if (!run(QStringLiteral("UPDATE cloud_accounts SET bundle = ?, bundle_rev = ? WHERE id = ?"),
             {bundle, expectedRev + 1, account}))
        return finish(Result::failed);
    *newRev = expectedRev + 1;
    // newRev is already set here, but it holds only if the commit succeeds, so callers go by the
    // result.
    return finish(Result::ok);
}

CloudStore::Result CloudStore::deleteAccount(const QString &account)
{
    // Codes and limit events are filed under the address, not the id, so the address has to be
    // read while the account row still exists.
    Account stored;
    const Result read = accountById(account, &stored);
    if (read != Result::ok)
        return read;
    if (!begin())
        return Result::failed;
    // Either all of these take effect or none. The event kinds must be spelled as they are where
    // the events are counted, or their rows stay behind.
    const QList<QPair<QString, QString>> statements = {
        {QStringLiteral("DELETE FROM cloud_sessions WHERE account = ?"), account},
        {QStringLiteral("DELETE FROM cloud_identities WHERE account = ?"), account},
        {QStringLiteral("DELETE FROM cloud_links WHERE account = ?"), account},
        {QStringLiteral("DELETE FROM cloud_usage WHERE account = ?"), account},
        {QStringLiteral("DELETE FROM cloud_codes WHERE email = ?"), stored.email},
        {QStringLiteral("DELETE FROM cloud_events WHERE key = ?"), eventKey("send", stored.email)},
        {QStringLiteral("DELETE FROM cloud_events WHERE key = ?"), eventKey("sends", stored.email)},
        {QStringLiteral("DELETE FROM cloud_events WHERE key = ?"), eventKey("login", stored.email)},
        {QStringLiteral("DELETE FROM cloud_accounts WHERE id = ?"), account},
    };
    for (const auto &[sql, key] : statements) {
        if (!run(sql, {key}))
            return finish(Result::failed);
    }
    return finish(Result::ok);
}

// Gives keys such as "login:" followed by the address; the prefix keeps counters of different
// kinds for one subject apart.
QString CloudStore::eventKey(const char *kind, const QString &subject)
{
    return QString::fromLatin1(kind) + u':' + subject;
}

CloudStore::Result CloudStore::identityAccount(const QString &provider, const QString &subject, Account *out)
{
    auto q = run(QStringLiteral("SELECT account FROM cloud_identities WHERE provider = ? AND subject = ?"),
                 {provider, subject});
    if (!q)
        return Result::failed;
    if (!q->next())
        return Result::notFound;
    // The account id is copied out before accountById() runs its own statement and ends this one.
    // An identity whose account row is gone also gives notFound.
    return accountById(q->value(0).toString(), out);
}

// An identity belongs to one account. Adding it again gives conflict even when it is already
// linked to this same account.
CloudStore::Result CloudStore::addIdentity(const QString &provider, const QString &subject, const QString &account)
{
    auto q = run(QStringLiteral("INSERT INTO cloud_identities(provider, subject, account) VALUES(?, ?, ?) ON CONFLICT "
                                "(provider, subject) DO NOTHING"),
                 {provider, subject, account});
    if (!q)
        return Result::failed;
    return q->numRowsAffected() == 1 ? Result::ok : Result::conflict;
}

// Must run inside the caller's transaction. First all limits are counted, then all are judged, and
// only then is one event stored per limit, so a refused attempt is not counted against any of
// them.
CloudStore::Result CloudStore::checkLimits(const QList<Limit> &limits)
{
    // One moment serves all limits. With a window of 1000 ms at time 5000, events stamped 4001 to
    // 5000 count and those up to 4000 are deleted.
    const qint64 at = now();
    QList<qint64> counts;
    bool newcomer = true;
    for (const auto &limit : limits) {
        if (!run(QStringLiteral("DELETE FROM cloud_events WHERE key = ? AND at_ms <= ?"), {limit.key, at - limit.windowMs}))
            return Result::failed;
        // Bounded on both sides: events stamped after now (a clock set back) are not this window's.
        auto q = run(QStringLiteral("SELECT COUNT(*) FROM cloud_events WHERE key = ? AND at_ms > ? AND at_ms <= ?"),
                     {limit.key, at - limit.windowMs, at});
        if (!q || !q->next())
            return Result::failed;
        counts << q->value(0).toLongLong();
        // One earlier event under a limit marked `names` is enough to lose newcomer standing. The
        // present attempt is not stored yet and so does not count against itself.
        newcomer = newcomer && !(limit.names && counts.last() > 0);
    }
    for (qsizetype i = 0; i < limits.size(); ++i) {
        // Judged in a second pass because the newcomer standing depends on all the counts. With
        // most 1000 and reserved 200, a known sender is refused once 800 events are there, a
        // newcomer only at 1000.
        if (counts[i] >= limits[i].most - (newcomer ? 0 : limits[i].reserved))
            return Result::limited;
    }
    for (const auto &limit : limits) {
        if (!run(QStringLiteral("INSERT INTO cloud_events(key, at_ms) VALUES(?, ?)"), {limit.key, at}))
            return Result::failed;
    }
    return Result::ok;
}

CloudStore::Result CloudStore::countEvent(const QList<Limit> &limits)
{
    if (!begin())
        return Result::failed;
    // A limited result is rolled back, so refused attempts leave no event and do not lengthen the
    // wait.
    return finish(checkLimits(limits));
}

CloudStore::Result CloudStore::clearEvents(const QString &key)
{
    return run(QStringLiteral("DELETE FROM cloud_events WHERE key = ?"), {key}) ? Result::ok : Result::failed;
}

// One code is valid per address and purpose: a new one replaces the old, with a fresh salt and its
// tries back at 0. The limit events share the transaction, so a code that could not be stored does
// not use up the allowance.
CloudStore::Result CloudStore::storeCode(const QString &email, const QString &purpose, const QString &code,
                                         qint64 lifetimeMs, const QList<Limit> &limits)
{
    if (!begin())
        return failure();
    const Result limited = checkLimits(limits);
    if (limited != Result::ok)
        return finish(limited);
    const QByteArray salt = randomBytes(16).toHex();
    if (!run(QStringLiteral("INSERT INTO cloud_codes(email, purpose, salt, code_hash, expires_ms, tries) VALUES(?, ?, "
                            "?, ?, ?, 0) ON CONFLICT (email, purpose) DO UPDATE SET salt = EXCLUDED.salt, code_hash = "
                            "EXCLUDED.code_hash, expires_ms = EXCLUDED.expires_ms, tries = 0"),
             {email, purpose, QString::fromLatin1(salt), QString::fromLatin1(codeDigest(salt, email, purpose, code)),
              now() + lifetimeMs}))
        return finish(failure());
    return finish(Result::ok);
}

// Gives ok also when there was no such code.
CloudStore::Result CloudStore::dropCode(const QString &email, const QString &purpose)
{
    return run(QStringLiteral("DELETE FROM cloud_codes WHERE email = ? AND purpose = ?"), {email, purpose})
        ? Result::ok
        : Result::failed;
}

// A code works once. `denied` covers a missing, expired or wrong code alike; `limited` means the
// tries are used up.
CloudStore::Result CloudStore::useCode(const QString &email, const QString &purpose, const QString &code, int maxTries)
{
    if (!begin())
        return Result::failed;
    auto q = run(QStringLiteral("SELECT salt, code_hash, expires_ms, tries FROM cloud_codes WHERE email = ? AND "
                                "purpose = ?%1")
                     .arg(forUpdate()),
                 {email, purpose});
    if (!q)
        return finish(Result::failed);
    if (!q->next() || q->value(2).toLongLong() <= now())
        return finish(Result::denied);
    // Checked before the code is compared, so the right code is refused too once the tries are
    // gone. With maxTries 5, five wrong codes raise tries from 0 to 5 and the sixth call stops
    // here.
    if (q->value(3).toInt() >= maxTries)
        return finish(Result::limited);
    // Both values are copied out because the update or delete below ends this query.
    const QByteArray salt = q->value(0).toString().toLatin1();
    const QByteArray stored = q->value(1).toString().toLatin1();
    q.reset();
    // The salt read from the row goes into the digest again; a wrong code adds a try, and finish()
    // commits that although the answer is denied.
    if (!equalDigests(stored, codeDigest(salt, email, purpose, code))) {
        if (!run(QStringLiteral("UPDATE cloud_codes SET tries = tries + 1 WHERE email = ? AND purpose = ?"),
                 {email, purpose}))
            return finish(Result::failed);
        return finish(Result::denied);
    }
    // Deleted in the transaction that checked it, so a second use finds no row.
    if (!run(QStringLiteral("DELETE FROM cloud_codes WHERE email = ? AND purpose = ?"), {email, purpose}))
        return finish(Result::failed);
    return finish(Result::ok);
}

// The token, 43 characters of URL-safe base64 for 32 random bytes, exists in plain form only in
// `*token`; the table keeps its hash. It is handed out only after the row is stored.
CloudStore::Result CloudStore::createSession(const QString &account, const QString &device, QString *token)
{
    const QByteArray raw = randomBytes(32);
    const QString fresh = QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (!run(QStringLiteral("INSERT INTO cloud_sessions(token_hash, account, device, created_ms, used_ms) VALUES(?, ?, "
                            "?, ?, ?)"),
             {QString::fromLatin1(sha256Hex(fresh.toLatin1())), account, text(device), now(), now()}))
        return failure();
    *token = fresh;
    return Result::ok;
}

// Looks a session up and ends it when it has been idle too long. `out` is filled before that
// check, so it may be used only when the result is ok.
CloudStore::Result CloudStore::session(const QByteArray &tokenHash, Session *out)
{
    auto q = run(QStringLiteral("SELECT account, device, created_ms, used_ms FROM cloud_sessions WHERE token_hash = ?"),
                 {QString::fromLatin1(tokenHash)});
    if (!q)
        return Result::failed;
    if (!q->next())
        return Result::notFound;
    out->account = q->value(0).toString();
    out->device = q->value(1).toString();
    out->createdMs = q->value(2).toLongLong();
    out->tokenHash = tokenHash;
    // Rows from before the used_ms column hold 0 there; taking the later of the two times counts
    // them from their creation instead of ending them at once.
    const qint64 usedMs = qMax(out->createdMs, q->value(3).toLongLong());
    q.reset();
    const qint64 nowMs = now();
    if (nowMs - usedMs > sessionIdleMs) {
        // The result of the delete does not matter: the session is refused either way, and a row
        // left behind is refused again next time.
        endSession(tokenHash);
        return Result::notFound;
    }
    // The time of use is kept to the day: a write per request would cost every read.
    if (nowMs - usedMs > 24ll * 60 * 60 * 1000)
        run(QStringLiteral("UPDATE cloud_sessions SET used_ms = ? WHERE token_hash = ?"),
            {nowMs, QString::fromLatin1(tokenHash)});
    return Result::ok;
}

CloudStore::Result CloudStore::endSession(const QByteArray &tokenHash)
{
    return run(QStringLiteral("DELETE FROM cloud_sessions WHERE token_hash = ?"), {QString::fromLatin1(tokenHash)})
        ? Result::ok
        : Result::failed;
}

// An empty `keep` ends all the account's sessions, as no stored hash is empty. text() matters
// here: a comparison with NULL is never true, so a null bind would delete nothing.
CloudStore::Result CloudStore::endSessions(const QString &account, const QByteArray &keep)
{
    return run(QStringLiteral("DELETE FROM cloud_sessions WHERE account = ? AND token_hash <> ?"),
               {account, text(QString::fromLatin1(keep))})
        ? Result::ok
        : Result::failed;
}

// The comparison is strict, so a session created exactly at beforeMs survives.
CloudStore::Result CloudStore::endDeviceSessions(const QString &account, const QString &device, qint64 beforeMs)
{
    return run(QStringLiteral("DELETE FROM cloud_sessions WHERE account = ? AND device = ? AND created_ms < ?"),
               {account, device, beforeMs})
        ? Result::ok
        : Result::failed;
}

CloudStore::Result CloudStore::createLink(const Link &link, int mostOpen)
{
    if (!begin())
        return Result::failed;
    const qint64 at = now();
    // Clears expired links of all accounts, so the count below sees only live ones. Links already
    // answered still count until they expire or are deleted.
    if (!run(QStringLiteral("DELETE FROM cloud_links WHERE expires_ms <= ?"), {at}))
        return finish(Result::failed);
    auto q = run(QStringLiteral("SELECT COUNT(*) FROM cloud_links WHERE account = ?"), {link.account});
    if (!q || !q->next())
        return finish(Result::failed);
    if (q->value(0).toLongLong() >= mostOpen)
        return finish(Result::limited);
    q.reset();
    if (!run(QStringLiteral("INSERT INTO cloud_links(id, account, epk, name, platform, sealed, expires_ms) VALUES(?, "
                            "?, ?, ?, ?, NULL, ?)"),
             {link.id, link.account, link.epk, text(link.name), text(link.platform), link.expiresMs}))
        return finish(Result::failed);
    return finish(Result::ok);
}

// Lists the links still waiting for an answer, soonest to expire first. Rows are appended, so
// entries already in `out` stay.
CloudStore::Result CloudStore::openLinks(const QString &account, QList<Link> *out)
{
    auto q = run(QStringLiteral("SELECT id, epk, name, platform, expires_ms FROM cloud_links WHERE account = ? AND "
                                "sealed IS NULL AND expires_ms > ? ORDER BY expires_ms, id"),
                 {account, now()});
    if (!q)
        return Result::failed;
    while (q->next()) {
        Link link;
        link.id = q->value(0).toString();
        link.account = account;
        link.epk = q->value(1).toString();
        link.name = q->value(2).toString();
        link.platform = q->value(3).toString();
        link.expiresMs = q->value(4).toLongLong();
        out->append(link);
    }
    return Result::ok;
}

// The account is part of the condition, so an id belonging to another account reads as notFound,
// just like an expired one. `sealed` is set only once the link has been answered.
CloudStore::Result CloudStore::link(const QString &account, const QString &id, Link *out)
{
    auto q = run(QStringLiteral("SELECT epk, name, platform, sealed, expires_ms FROM cloud_links WHERE id = ? AND "
                                "account = ? AND expires_ms > ?"),
                 {id, account, now()});
    if (!q)
        return Result::failed;
    if (!q->next())
        return Result::notFound;
    out->id = id;
    out->account = account;
    out->epk = q->value(0).toString();
    out->name = q->value(1).toString();
    out->platform = q->value(2).toString();
    if (!q->value(3).isNull())
        out->sealed = q->value(3).toString();
    out->expiresMs = q->value(4).toLongLong();
    return Result::ok;
}

CloudStore::Result CloudStore::answerLink(const QString &account, const QString &id, const QString &sealed)
{
    if (!begin())
        return Result::failed;
    auto q = run(QStringLiteral("SELECT sealed FROM cloud_links WHERE id = ? AND account = ? AND expires_ms > ?%1")
                     .arg(forUpdate()),
                 {id, account, now()});
    if (!q)
        return finish(Result::failed);
    if (!q->next())
        return finish(Result::notFound);
    // The first answer stands. On PostgreSQL the row lock makes a second one wait, then see the
    // stored value and get conflict.
    if (!q->value(0).isNull())
        return finish(Result::conflict);
    q.reset();
    if (!run(QStringLiteral("UPDATE cloud_links SET sealed = ? WHERE id = ?"), {sealed, id}))
        return finish(Result::failed);
    return finish(Result::ok);
}

// An expired link gives notFound even if its row is still there; createLink() clears such rows
// later.
CloudStore::Result CloudStore::deleteLink(const QString &account, const QString &id)
{
    auto q = run(QStringLiteral("DELETE FROM cloud_links WHERE id = ? AND account = ? AND expires_ms > ?"),
                 {id, account, now()});
    if (!q)
        return Result::failed;
    return q->numRowsAffected() > 0 ? Result::ok : Result::notFound;
}

CloudStore::Result CloudStore::putOAuthState(const QString &state, const QString &idToken, const QString &error,
                                             qint64 lifetimeMs)
{
    if (!begin())
        return Result::failed;
    // Runs before the insert, so a row that has expired does not block its state from being stored
    // again.
    if (!run(QStringLiteral("DELETE FROM cloud_oauth WHERE expires_ms <= ?"), {now()}))
        return finish(Result::failed);
    // A second post for one state is refused: the first one stands.
    auto q = run(QStringLiteral("INSERT INTO cloud_oauth(state, id_token, error, expires_ms) VALUES(?, ?, ?, ?) ON "
                                "CONFLICT (state) DO NOTHING"),
                 {state, text(idToken), text(error), now() + lifetimeMs});
    if (!q)
        return finish(Result::failed);
    return finish(q->numRowsAffected() == 1 ? Result::ok : Result::conflict);
}

// A state can be taken once: reading and deleting share a transaction. The outputs are filled
// before the delete and the commit, so they count only when the result is ok.
CloudStore::Result CloudStore::takeOAuthState(const QString &state, QString *idToken, QString *error)
{
    if (!begin())
        return Result::failed;
    auto q = run(QStringLiteral("SELECT id_token, error FROM cloud_oauth WHERE state = ? AND expires_ms > ?%1")
                     .arg(forUpdate()),
                 {state, now()});
    if (!q)
        return finish(Result::failed);
    if (!q->next())
        return finish(Result::notFound);
    *idToken = q->value(0).toString();
    *error = q->value(1).toString();
    q.reset();
    if (!run(QStringLiteral("DELETE FROM cloud_oauth WHERE state = ?"), {state}))
        return finish(Result::failed);
    return finish(Result::ok);
}

// A day without a row is not an error: the result is ok with zero counts.
CloudStore::Result CloudStore::usage(const QString &account, const QString &day, Usage *out)
{
    auto q = run(QStringLiteral("SELECT requests, tokens FROM cloud_usage WHERE account = ? AND day = ?"), {account, day});
    if (!q)
        return Result::failed;
    *out = {};
    if (q->next()) {
        out->requests = q->value(0).toLongLong();
        out->tokens = q->value(1).toLongLong();
    }
    return Result::ok;
}

// Counts the request when it starts, before its tokens are known; addTokens() adds those. Only
// tokens already recorded are compared, so with a limit of 1000 and 990 used one more request is
// let through, whatever it then costs.
CloudStore::Result CloudStore::startRequest(const QString &account, const QString &day, qint64 requestLimit,
                                            qint64 tokenLimit)
{
    if (!begin())
        return Result::failed;
    // Makes sure that a row exists for FOR UPDATE to lock; otherwise the first requests of a day
    // would have nothing to wait on.
    if (!run(QStringLiteral("INSERT INTO cloud_usage(account, day, requests, tokens) VALUES(?, ?, 0, 0) ON CONFLICT "
                            "(account, day) DO NOTHING"),
             {account, day}))
        return finish(Result::failed);
    auto q = run(QStringLiteral("SELECT requests, tokens FROM cloud_usage WHERE account = ? AND day = ?%1").arg(forUpdate()),
                 {account, day});
    if (!q || !q->next())
        return finish(Result::failed);
    // Reaching a limit refuses, so a limit of 0 admits nothing. The rollback also removes a row
    // just inserted.
    if (q->value(0).toLongLong() >= requestLimit || q->value(1).toLongLong() >= tokenLimit)
        return finish(Result::limited);
    q.reset();
    if (!run(QStringLiteral("UPDATE cloud_usage SET requests = requests + 1 WHERE account = ? AND day = ?"),
             {account, day}))
        return finish(Result::failed);
    return finish(Result::ok);
}

// The sum is made inside the statement, so two requests ending together both count: 100 stored
// plus 20 and 30 gives 150. Without a row for the day, one is made with 0 requests.
CloudStore::Result CloudStore::addTokens(const QString &account, const QString &day, qint64 tokens)
{
    return run(QStringLiteral("INSERT INTO cloud_usage(account, day, requests, tokens) VALUES(?, ?, 0, ?) ON CONFLICT "
                              "(account, day) DO UPDATE SET tokens = cloud_usage.tokens + EXCLUDED.tokens"),
               {account, day, tokens})
        ? Result::ok
        : Result::failed;
}
