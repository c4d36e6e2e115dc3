/*
 * Keeps the signed-in state of this device in step across the properties, the user defaults and
 * the keyring. A sign-in comes in through adopt and goes out through clear, and both touch all
 * three places. Keyring writes queue on a pool of one thread, and readSecret waits for the newest
 * of them, so a read sees what was written before it. Raising m_linkGeneration outdates a link
 * wait, and startSync puts refresh through serialized, either awaited or in the background.
 */
#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AccountErrors.h"
#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CloudCrypto.h"
#include "CryptoLabels.h"
#include "ServiceKeys.h"
#include "ServiceSettings.h"
#include "SyncEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QThreadPool>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <QCoro/QCoroTimer>

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

namespace CloudAccountDetail {

// Needs a non-null pointer, since it is rethrown unchecked. A CloudError with status 401 gives
// true; one with 403, or another exception type such as a network failure, gives false.
bool isUnauthorized(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudError &cloud) {
        return cloud.status == 401;
    } catch (...) {
        return false;
    }
}

} // namespace CloudAccountDetail

using namespace CloudAccountDetail;

namespace {

QCoro::Task<void> timerSleep(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

} // namespace

// Members are initialised in the order the class declares them, so owner and oauth are copied out
// of deps before m_deps moves it away. Declaring m_deps earlier would leave the owner check empty.
CloudAccount::CloudAccount(ServiceSettings *settings, ServiceKeys &keys, SyncEngine *sync, CloudClient client,
                           AppDefaults &defaults, Deps deps, QObject *parent)
    : QObject(parent), m_settings(settings), m_keys(keys), m_sync(sync), m_ownerAuthenticator(deps.owner),
      m_oauth(deps.oauth), m_client(std::move(client)), m_defaults(defaults), m_deps(std::move(deps)), m_secretWriter(std::make_unique<QThreadPool>())
{
    // Filling in the clock and the pause here lets now() and sleep() call them without a test.
    if (!m_deps.clock)
        m_deps.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_deps.sleep)
        m_deps.sleep = timerSleep;
    // One thread makes the writes land in the order they were queued, and a timeout of -1 keeps
    // that thread from expiring between them.
    m_secretWriter->setMaxThreadCount(1);
    m_secretWriter->setExpiryTimeout(-1);
    const QString stored = m_defaults.string(kEmail);
    if (!stored.isEmpty())
        m_email = stored;
    m_conflict = m_defaults.boolean(kConflict);
    m_expired = m_defaults.boolean(kExpired);
    // Every pass of the circle asks the account too: its epoch tells of a key change the relay
    // does not show.
    if (m_sync)
        connect(m_sync, &SyncEngine::passEnded, this, &CloudAccount::checkAfterPass);
    m_methods = m_defaults.stringList(kMethods);
    // Read where the keyring answers at once; a locked one is settled by the first check.
    if (m_email && m_methods.contains(QStringLiteral("password")) && !m_deps.readSecret) {
        const KeyringRead read = m_keys.read(QString::fromLatin1(wrapAccount));
        // An unavailable keyring does not tell whether a key is stored, so the flag stays false
        // instead of asking for a password that may not be needed.
        if (read.status != SecretStore::Status::unavailable) {
            const auto key = CloudCrypto::fromBase64Url(read.text);
            m_needsPassword = !key || key->isEmpty();
        }
    }
}

CloudAccount::~CloudAccount()
{
    // A link poll started under the earlier number no longer matches from here on.
    ++m_linkGeneration;
    // The queued jobs hold a bare pointer to the ServiceKeys, so none may be left running once
    // this object is gone.
    m_secretWriter->waitForDone(); // every write asked lands
}

void CloudAccount::setClient(CloudClient client)
{
    // Compared before and after, because the signal stands for a change between configured and
    // not, not for a new address.
    const bool was = isConfigured();
    m_client = std::move(client);
    if (was != isConfigured())
        emit configuredChanged();
}

// ---------------------------------------------------------------- small helpers

bool CloudAccount::isPasswordAccount(const QStringList &methods)
{
    // An empty list means the methods are not known, and that counts as a password account.
    return methods.isEmpty() || methods.contains(QStringLiteral("password"));
}

QString CloudAccount::normalizedEmail(const QString &typed)
{
    return QLocale::c().toLower(typed.trimmed());
}

QString CloudAccount::displayEmail(const QString &address)
{
    // An address outside the synthetic domain is shown as it is. Within that domain, whatever does
    // not start with the Google prefix is shown as an Apple account.
    if (!address.endsWith(QLatin1String(syntheticDomain), Qt::CaseInsensitive))
        return address;
    return address.startsWith(QLatin1String("google."), Qt::CaseInsensitive) ? tr("Google 账号") : tr("Apple 账号");
}

QString CloudAccount::keyFingerprint(const QByteArray &secret)
{
    return CloudCrypto::fingerprint(secret);
}

QString CloudAccount::cleanDeviceName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        // The limit counts UTF-16 units that were kept, not characters. After 63 letters an emoji
        // gets only its first half in as unit 64, which is cut off again below, leaving 63.
        if (out.size() >= 64)
            break;
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            continue;
        out.append(c);
    }
    // Never end inside a surrogate pair.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    // Trimmed last, so the name can come out shorter than the limit, or empty.
    return out.trimmed();
}

QCoro::Task<KeyringRead> CloudAccount::readSecret(QString account) const
{
    if (m_deps.readSecret) {
        QCoro::Task<KeyringRead> reading = m_deps.readSecret(account);
        const KeyringRead read = co_await reading;
        co_return read;
    }
    // A read comes after every write asked before it.
    if (!m_secretsWritten.isFinished()) {
        // Awaited through a copy, since another write may replace the member while this read is
        // suspended.
        QFuture<void> written = m_secretsWritten;
        co_await written;
    }
    QCoro::Task<KeyringRead> reading = m_keys.load(account);
    const KeyringRead read = co_await reading;
    co_return read;
}

QCoro::Task<QString> CloudAccount::token() const
{
    // Read anew for every request: another flow may have replaced it meanwhile.
    QCoro::Task<KeyringRead> reading = readSecret(QStringLiteral("provider.%1.key").arg(serviceId));
    const KeyringRead read = co_await reading;
    co_return read.text;
}

// The keyring may hold its caller while it asks to be unlocked: the token and the wrap key
// are written on the account's own writer thread, one at a time and in the order asked.
void CloudAccount::writeToken(const QString &text)
{
    const QString id = QString::fromLatin1(serviceId);
    if (m_deps.writeSecret) {
        m_deps.writeSecret(QStringLiteral("provider.%1.key").arg(serviceId), text);
        return;
    }
    if (m_settings) {
        // Queues its write before it returns; the settings follow on this thread once it landed.
        m_settings->saveProviderKey(id, text, true, m_secretWriter.get());
        // An empty job queued behind the write that saveProviderKey has just queued: on a single
        // thread, its end means that write has landed, which is what readSecret waits for.
        m_secretsWritten = QtConcurrent::run(m_secretWriter.get(), [] {});
    } else {
        m_secretsWritten = QtConcurrent::run(m_secretWriter.get(), [keys = &m_keys, id, text] { keys->saveKey(id, text, true); });
    }
}

void CloudAccount::writeWrap(const QString &text)
{
    if (m_deps.writeSecret) {
        m_deps.writeSecret(QString::fromLatin1(wrapAccount), text);
        return;
    }
    // Replacing the future loses nothing: with one thread, the newest job finishes after all the
    // earlier ones.
    m_secretsWritten = QtConcurrent::run(m_secretWriter.get(),
                                         [keys = &m_keys, text] { keys->write(QString::fromLatin1(wrapAccount), text); });
}

QString CloudAccount::device() const
{
    return m_sync ? m_sync->device() : QString();
}

qint64 CloudAccount::now() const
{
    return m_deps.clock();
}

QCoro::Task<void> CloudAccount::sleep(int ms) const
{
    { auto awaited1 = m_deps.sleep(ms); co_await awaited1; }
}

bool CloudAccount::inFamily() const
{
    return m_deps.inFamily && m_deps.inFamily();
}

BundleDecision::Inputs CloudAccount::decisionInputs(std::optional<QString> remote, bool mayCreate,
                                                   QByteArray *local) const
{
    BundleDecision::Inputs in;
    in.remote = std::move(remote);
    in.local = localSecretFingerprint(local);
    in.mayCreate = mayCreate;
    const QString last = m_defaults.string(kLast);
    // An empty string stands for "never agreed" and becomes no value. The decision then treats two
    // differing secrets as a conflict instead of comparing them with an empty fingerprint.
    in.last = last.isEmpty() ? std::nullopt : std::optional<QString>(last);
    in.inFamily = inFamily();
    return in;
}

std::optional<QString> CloudAccount::localSecretFingerprint(QByteArray *secret) const
{
    const auto keys = m_sync ? m_sync->keys() : std::nullopt;
    // Without keys the caller's `secret` is left untouched, so it may be used only when a
    // fingerprint came back.
    if (!keys)
        return std::nullopt;
    if (secret)
        *secret = keys->secret;
    return keyFingerprint(keys->secret);
}

// ---------------------------------------------------------------- setters

#define ONDRAVA_SET(member, signal)  \
    if (member == value)             \
        return;                      \
    member = value;                  \
    emit signal();

// These setters return before assigning when the value is the same, so the signal means a real
// change. They touch memory only; what must outlast a restart is written to the defaults by their
// callers.
void CloudAccount::setEmail(const std::optional<QString> &value) { ONDRAVA_SET(m_email, emailChanged) }
void CloudAccount::setExpired(bool value) { ONDRAVA_SET(m_expired, expiredChanged) }
void CloudAccount::setFamilyBlock(bool value) { ONDRAVA_SET(m_familyBlock, familyBlockChanged) }
void CloudAccount::setMethods(const QStringList &value) { ONDRAVA_SET(m_methods, methodsChanged) }
void CloudAccount::setNeedsPassword(bool value) { ONDRAVA_SET(m_needsPassword, needsPasswordChanged) }
void CloudAccount::setSyncStartError(const QString &value) { ONDRAVA_SET(m_syncStartError, syncStartErrorChanged) }
void CloudAccount::setKeyProblem(const QString &value) { ONDRAVA_SET(m_keyProblem, keyProblemChanged) }
void CloudAccount::setLinkWait(const std::optional<LinkWait> &value) { ONDRAVA_SET(m_linkWait, linkWaitChanged) }
void CloudAccount::setLinkFailed(bool value) { ONDRAVA_SET(m_linkFailed, linkFailedChanged) }
void CloudAccount::setLinkAsks(const QList<CloudLinkAsk> &value) { ONDRAVA_SET(m_linkAsks, linkAsksChanged) }
void CloudAccount::setAllowedNotice(const QString &value) { ONDRAVA_SET(m_allowedNotice, allowedNoticeChanged) }

#undef ONDRAVA_SET

void CloudAccount::setConflict(bool value)
{
    // Written before the comparison, so the defaults are set even when the value in memory already
    // matches.
    m_defaults.setValue(kConflict, value);
    if (m_conflict == value)
        return;
    m_conflict = value;
    emit conflictChanged();
}

void CloudAccount::dismissAllowedNotice()
{
    setAllowedNotice(QString());
}

// ---------------------------------------------------------------- state

void CloudAccount::adopt(const CloudSession &session, const std::optional<CloudCrypto::Keys> &keys)
{
    m_defaults.setValue(kEmail, session.account.email);
    m_defaults.setValue(kRev, session.account.bundleRev);
    // The last agreement belonged to the sign-in before. Without it, a secret here that differs
    // from the account's leads to a conflict, not to a silent publish or join.
    m_defaults.remove(kLast);
    // A sign-in without keys writes an empty text over the lock, so that of an earlier account
    // does not stay behind.
    writeWrap(keys ? keys->lock().text() : QString());
    m_passwordKeys = keys;
    QStringList methods;
    if (session.account.methods)
        methods = *session.account.methods;
    else if (keys)
        methods = {QStringLiteral("password")};
    setMethods(methods);
    m_defaults.setValue(kMethods, methods);
    // Asks only when the list names a password: signing in through Google to an account that also
    // has one brings no keys, so the flag goes up. An empty list does not raise it, although
    // passwordAccount() is then true.
    setNeedsPassword(!keys && methods.contains(QStringLiteral("password")));
    // Queued before emailChanged goes out, so a handler that asks for the token waits for this
    // write and gets the new one.
    writeToken(session.token);
    setEmail(session.account.email);
    setConflict(false);
    m_defaults.remove(kExpired);
    setExpired(false);
    setKeyProblem(QString());
    // A new sign-in lifts a cut-off.
    if (m_sync && m_sync->state().local(kCutOff).value) {
        m_sync->state().setLocal(kCutOff, std::nullopt);
        m_sync->refreshState();
    }
    // Switches the model service only when the active one has no key, so a working choice is kept.
    if (m_settings && m_settings->keys().keyMissing(m_settings->activeProvider()))
        m_settings->setActiveProvider(QString::fromLatin1(serviceId));
}

void CloudAccount::clear(bool expired)
{
    // The expired flag is not in this list: it is written anew below and has to outlast the
    // restart.
    for (const QString &key : {kEmail, kRev, kLast, kConflict, kFresh, kRevoke, kMethods, kHeld})
        m_defaults.remove(key);
    setMethods({});
    setNeedsPassword(false);
    // Comes before the token is overwritten, because withdrawing an open request reads it.
    cancelLink();
    setLinkAsks({});
    m_linkAskCount = 0;
    endLinkRun();
    writeWrap(QString());
    writeToken(QString());
    forgetPasswordKeys();
    m_accountChosen = false;
    setEmail(std::nullopt);
    // Done by hand, because setConflict would write back the key that was just removed.
    if (m_conflict) {
        m_conflict = false;
        emit conflictChanged();
    }
    setFamilyBlock(false);
    setKeyProblem(QString());
    setAllowedNotice(QString());
    m_defaults.setValue(kExpired, expired);
    setExpired(expired);
}

QCoro::Task<CloudAccount::StoredWrap> CloudAccount::storedWrapKey() const
{
    QCoro::Task<KeyringRead> reading = readSecret(QString::fromLatin1(wrapAccount));
    const KeyringRead read = co_await reading;
    // Kept apart from missing: a locked keyring says nothing about whether a lock is stored.
    if (read.status == SecretStore::Status::unavailable)
        co_return StoredWrap{WrapRead::unavailable, {}, {}};
    if (const auto lock = CloudCrypto::Lock::fromText(read.text))
        co_return StoredWrap{WrapRead::found, *lock, {}};
    // An earlier version kept the wrap key itself: it opens old bundles, and the password is
    // asked once to put the lock in its place.
    const auto key = CloudCrypto::fromBase64Url(read.text);
    // Only a key of exactly 32 bytes is accepted; 31 bytes, or text that does not decode, counts
    // as missing.
    if (!key || key->size() != 32)
        co_return StoredWrap{WrapRead::missing, {}, {}};
    co_return StoredWrap{WrapRead::found, {}, *key};
}

void CloudAccount::cancelLink()
{
    ++m_linkGeneration;
    dropPendingJoin();
    if (m_linkWait) {
        // Withdrawn in the background; the service forgets it on expiry anyway.
        [](QPointer<CloudAccount> self, CloudClient client, QString id) -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<QString> reading = self->token();
            const QString token = co_await reading;
            // After the wait only the coroutine's own copies of client, token and id are used, so
            // the request goes to the address the client had when the link was cancelled.
            try {
                { auto awaited2 = client.deleteLink(token, id); co_await awaited2; }
            } catch (...) {
            }
        }(this, m_client, m_linkWait->id);
    }
    setLinkWait(std::nullopt);
    m_linkOffer.reset();
}

void CloudAccount::dropPendingJoin()
{
    if (!m_pendingJoin)
        return;
    // Wiped first, since releasing the memory would not clear the secret in it.
    SecureBytes::wipe(m_pendingJoin->admission.secret);
    m_pendingJoin.reset();
    // linkConfirmCode reads the pending join and is announced through this signal.
    emit linkWaitChanged();
}

QCoro::Task<void> CloudAccount::startSync(bool fresh, bool wait)
{
    setSyncStartError(QString());
    const auto check = [this, fresh]() -> QCoro::Task<void> { co_await refresh(fresh); };
    // With `wait`, a failure of the check is thrown to the caller; without it, the failure ends up
    // in syncStartError.
    if (wait) {
        { auto awaited3 = serialized(check); co_await awaited3; }
        co_return;
    }
    [](QPointer<CloudAccount> self, std::function<QCoro::Task<void>()> check) -> QCoro::Task<void> {
        if (!self)
            co_return;
        try {
            { auto awaited4 = self->serialized(check); co_await awaited4; }
        } catch (...) {
            // During the check the object may have gone or the account been signed out, and then
            // there is no sign-in left for the message to belong to.
            if (self && self->m_email)
                self->setSyncStartError(accountErrorMessage(std::current_exception()));
        }
    }(this, check);
}

bool repointAccount(QPointer<CloudAccount> &held, CloudAccount *account, QObject *receiver)
{
    // A held account that was destroyed reads as null, so setting null after it counts as no
    // change.
    if (held == account)
        return false;
    // Null for signal and slot drops every connection from the old account to the receiver,
    // whichever signal it was made for.
    if (held)
        QObject::disconnect(held, nullptr, receiver, nullptr);
    held = account;
    return true;
}
