#include "CloudAccount.h"
#include "SealedKeyBox.h"

#include "AccountErrors.h"
#include "CloudCrypto.h"

#include "AppDefaults.h"
#include "SealedKeyBox.h"
#include "AppSettings.h"
#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "LinkPairing.h"
#include "ServiceKeys.h"
#include "SyncEngine.h"
#include "SyncKeys.h"
#include "SyncState.h"
#include "Toaster.h"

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

namespace {

const QString kEmail = QStringLiteral("cloud.email");
const QString kRev = QStringLiteral("cloud.rev");
const QString kLast = QStringLiteral("cloud.last");
const QString kConflict = QStringLiteral("cloud.conflict");
const QString kFresh = QStringLiteral("cloud.fresh");
const QString kRevoke = QStringLiteral("cloud.revoke");
const QString kMethods = QStringLiteral("cloud.methods");
const QString kExpired = QStringLiteral("cloud.expired");
const QString kCutOff = QStringLiteral("roster.cutOff");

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

QCoro::Task<void> timerSleep(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

} // namespace

CloudAccount::CloudAccount(AppSettings *settings, SyncEngine *sync, CloudClient client, AppDefaults &defaults,
                           Hooks hooks, QObject *parent)
    : QObject(parent), m_settings(settings), m_sync(sync), m_client(std::move(client)), m_defaults(defaults),
      m_hooks(std::move(hooks)), m_secretWriter(std::make_unique<QThreadPool>())
{
    if (!m_hooks.clock)
        m_hooks.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_hooks.sleep)
        m_hooks.sleep = timerSleep;
    m_secretWriter->setMaxThreadCount(1);
    m_secretWriter->setExpiryTimeout(-1);
    const QString stored = m_defaults.string(kEmail);
    if (!stored.isEmpty())
        m_email = stored;
    m_conflict = m_defaults.boolean(kConflict);
    m_expired = m_defaults.boolean(kExpired);
    m_methods = m_defaults.stringList(kMethods);
    // Read where the keyring answers at once; a locked one is settled by the first check.
    if (m_email && m_methods.contains(QStringLiteral("password")) && !m_hooks.readSecret) {
        const KeyringRead read = keyringRead(QString::fromLatin1(wrapAccount));
        if (read.status != SecretStore::Status::unavailable) {
            const auto key = CloudCrypto::fromBase64Url(read.text);
            m_needsPassword = !key || key->isEmpty();
        }
    }
}

CloudAccount::~CloudAccount()
{
    ++m_linkGeneration;
    m_secretWriter->waitForDone(); // every write asked lands
}

void CloudAccount::setClient(CloudClient client)
{
    const bool was = isConfigured();
    m_client = std::move(client);
    if (was != isConfigured())
        emit configuredChanged();
}

// ---------------------------------------------------------------- small helpers

bool CloudAccount::isPasswordAccount(const QStringList &methods)
{
    return methods.isEmpty() || methods.contains(QStringLiteral("password"));
}

QString CloudAccount::normalizedEmail(const QString &typed)
{
    return QLocale::c().toLower(typed.trimmed());
}

QString CloudAccount::displayEmail(const QString &address)
{
    if (!address.endsWith(QLatin1String(syntheticDomain), Qt::CaseInsensitive))
        return address;
    return address.startsWith(QLatin1String("google."), Qt::CaseInsensitive) ? tr("Google 账号") : tr("Apple 账号");
}

QString CloudAccount::keyFingerprint(const QByteArray &secret)
{
    return CloudCrypto::fingerprint(secret);
}

QString CloudAccount::comparisonCode(const QString &epk)
{
    const auto key = CloudCrypto::fromBase64Url(epk);
    if (!key || key->size() != 32)
        return QStringLiteral("----");
    return CryptoLabels::pairCode(*key);
}

QString CloudAccount::cleanDeviceName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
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
    return out.trimmed();
}

QString CloudAccount::confirmationCode(const QByteArray &secret, const QByteArray &requesterKey)
{
    const QByteArray digest = AssetCrypto::sha256(QByteArray(CryptoLabels::linkConfirm) + secret + requesterKey);
    const auto byte = [&](int i) { return quint32(quint8(digest[i])); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return QStringLiteral("%1").arg(value % 10000, 4, 10, QLatin1Char('0'));
}

QVariantList CloudAccount::linkAskRows() const
{
    QVariantList rows;
    for (const CloudLinkAsk &ask : m_linkAsks)
        rows << QVariantMap{{QStringLiteral("id"), ask.id},
                            {QStringLiteral("name"), cleanDeviceName(ask.name)},
                            {QStringLiteral("code"), comparisonCode(ask.epk)}};
    return rows;
}

QCoro::Task<KeyringRead> CloudAccount::readSecret(QString account) const
{
    if (m_hooks.readSecret) {
        QCoro::Task<KeyringRead> reading = m_hooks.readSecret(account);
        const KeyringRead read = co_await reading;
        co_return read;
    }
    // A read comes after every write asked before it.
    if (!m_secretsWritten.isFinished()) {
        QFuture<void> written = m_secretsWritten;
        co_await written;
    }
    QCoro::Task<KeyringRead> reading = ServiceKeys::shared().load(account);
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
    if (m_hooks.writeSecret) {
        m_hooks.writeSecret(QStringLiteral("provider.%1.key").arg(serviceId), text);
        return;
    }
    if (m_settings) {
        // Queues its write before it returns; the settings follow on this thread once it landed.
        m_settings->saveProviderKey(id, text, true, m_secretWriter.get());
        m_secretsWritten = QtConcurrent::run(m_secretWriter.get(), [] {});
    } else {
        m_secretsWritten = QtConcurrent::run(m_secretWriter.get(), [id, text] { AppSettings::saveKey(id, text, true); });
    }
}

void CloudAccount::writeWrap(const QString &text)
{
    if (m_hooks.writeSecret) {
        m_hooks.writeSecret(QString::fromLatin1(wrapAccount), text);
        return;
    }
    m_secretsWritten = QtConcurrent::run(m_secretWriter.get(),
                                         [text] { AppSettings::storeKey(text, QString::fromLatin1(wrapAccount)); });
}

QString CloudAccount::device() const
{
    return m_sync ? m_sync->device() : QString();
}

qint64 CloudAccount::now() const
{
    return m_hooks.clock();
}

QCoro::Task<void> CloudAccount::sleep(int ms) const
{
    { auto awaited1 = m_hooks.sleep(ms); co_await awaited1; }
}

bool CloudAccount::inFamily() const
{
    return m_hooks.inFamily && m_hooks.inFamily();
}

BundleDecision::Inputs CloudAccount::decisionInputs(std::optional<QString> remote, bool mayCreate,
                                                   QByteArray *local) const
{
    BundleDecision::Inputs in;
    in.remote = std::move(remote);
    in.local = localSecretFingerprint(local);
    in.mayCreate = mayCreate;
    const QString last = m_defaults.string(kLast);
    in.last = last.isEmpty() ? std::nullopt : std::optional<QString>(last);
    in.inFamily = inFamily();
    return in;
}

std::optional<QString> CloudAccount::localSecretFingerprint(QByteArray *secret) const
{
    const auto keys = m_sync ? m_sync->keys() : std::nullopt;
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

void CloudAccount::adopt(const CloudSession &session, const std::optional<QByteArray> &wrapKey)
{
    m_defaults.setValue(kEmail, session.account.email);
    m_defaults.setValue(kRev, session.account.bundleRev);
    m_defaults.remove(kLast);
    writeWrap(wrapKey ? CloudCrypto::base64Url(*wrapKey) : QString());
    QStringList methods;
    if (session.account.methods)
        methods = *session.account.methods;
    else if (wrapKey)
        methods = {QStringLiteral("password")};
    setMethods(methods);
    m_defaults.setValue(kMethods, methods);
    setNeedsPassword(!wrapKey && methods.contains(QStringLiteral("password")));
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
    if (m_settings && AppSettings::keyMissing(m_settings->activeProvider()))
        m_settings->setActiveProvider(QString::fromLatin1(serviceId));
}

void CloudAccount::clear(bool expired)
{
    for (const QString &key : {kEmail, kRev, kLast, kConflict, kFresh, kRevoke, kMethods})
        m_defaults.remove(key);
    setMethods({});
    setNeedsPassword(false);
    cancelLink();
    setLinkAsks({});
    writeWrap(QString());
    writeToken(QString());
    setEmail(std::nullopt);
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
    if (read.status == SecretStore::Status::unavailable)
        co_return StoredWrap{WrapRead::unavailable, {}};
    const auto key = CloudCrypto::fromBase64Url(read.text);
    if (!key || key->isEmpty())
        co_return StoredWrap{WrapRead::missing, {}};
    co_return StoredWrap{WrapRead::found, *key};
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
    SecureBytes::wipe(m_pendingJoin->secret);
    m_pendingJoin.reset();
    emit linkWaitChanged();
}

QCoro::Task<void> CloudAccount::startSync(bool fresh, bool wait)
{
    setSyncStartError(QString());
    const auto check = [this, fresh]() -> QCoro::Task<void> { co_await refresh(fresh); };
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
            if (self && self->m_email)
                self->setSyncStartError(accountErrorMessage(std::current_exception()));
        }
    }(this, check);
}

// ---------------------------------------------------------------- sign-in

QCoro::Task<void> CloudAccount::adoptAndStart(CloudSession session, std::optional<QByteArray> wrapKey, bool fresh,
                                              bool wait)
{
    adopt(session, wrapKey);
    m_defaults.setValue(kFresh, fresh);
    { auto awaited5 = startSync(fresh, wait); co_await awaited5; }
}

QCoro::Task<void> CloudAccount::signIn(QString email, QString password, bool wait)
{
    const QString address = normalizedEmail(email);
    auto awaited6 = m_client.prelogin(address);
    const CloudKdf kdf = co_await awaited6;
    auto awaited7 = CloudCrypto::deriveKeys(password, kdf);
    const CloudCrypto::Keys keys = co_await awaited7;
    auto awaited8 = m_client.login(address, keys.authKey, device());
    const CloudSession session = co_await awaited8;
    { auto awaited9 = adoptAndStart(session, keys.wrapKey, true, wait); co_await awaited9; }
}

QCoro::Task<void> CloudAccount::signInWithCode(QString email, QString code, bool wait)
{
    auto awaited10 = m_client.loginWithCode(normalizedEmail(email), code, device());
    const CloudSession session = co_await awaited10;
    { auto awaited11 = adoptAndStart(session, std::nullopt, true, wait); co_await awaited11; }
}

QCoro::Task<void> CloudAccount::registerAccount(QString email, QString password, QString code, bool wait)
{
    auto setting = setNewPassword(email, password, code, false, wait);
    co_await setting;
}

QCoro::Task<void> CloudAccount::resetPassword(QString email, QString password, QString code, bool wait)
{
    auto setting = setNewPassword(email, password, code, true, wait);
    co_await setting;
}

QCoro::Task<void> CloudAccount::setNewPassword(QString email, QString password, QString code, bool reset, bool wait)
{
    const QString address = normalizedEmail(email);
    const QString salt = CloudCrypto::newSalt();
    auto deriving = CloudCrypto::deriveKeys(password, CloudKdf{salt, CloudCrypto::newOps, CloudCrypto::newMem});
    const CloudCrypto::Keys keys = co_await deriving;
    auto setting = m_client.setPassword(reset ? QStringLiteral("/v1/account/reset") : QStringLiteral("/v1/account/register"),
                                        address, code, salt, keys.authKey, device());
    const CloudSession session = co_await setting;
    // After a reset a device in a circle offers it to the account; the service dropped the old bundle.
    const bool fresh = !reset || !(m_sync && m_sync->keys());
    auto starting = adoptAndStart(session, keys.wrapKey, fresh, wait);
    co_await starting;
}

void CloudAccount::adoptSocial(const CloudSession &session)
{
    adopt(session, std::nullopt);
    m_defaults.setValue(kFresh, true);
    startSync(true, false);
}

// ---------------------------------------------------------------- management

QCoro::Task<void> CloudAccount::signOut(bool keepData, bool force)
{
    if (m_sync && m_sync->isEnabled()) {
        bool sent = true;
        if (m_hooks.announceLeave) {
            QCoro::Task<bool> announcing = m_hooks.announceLeave(leaveLimitMs);
            sent = co_await announcing;
        }
        if (!sent && !force)
            throw LeaveNotSent();
    }
    QPointer<CloudAccount> self(this);
    const QString bearer = co_await token();
    try {
        { auto awaited18 = m_client.logout(bearer); co_await awaited18; }
    } catch (...) {
    }
    if (!self)
        co_return;
    clear(false);
    if (m_hooks.leaveFamilyHere) {
        co_await m_hooks.leaveFamilyHere();
        if (!self)
            co_return;
    }
    if (!m_sync)
        co_return;
    co_await m_sync->turnOff(false);
    if (!keepData && self && m_hooks.eraseRecords)
        co_await m_hooks.eraseRecords();
}

QCoro::Task<void> CloudAccount::deleteAccount(std::optional<QString> password)
{
    if (!m_email)
        co_return;
    QPointer<CloudAccount> self(this);
    const QString bearer = co_await token();
    if (!isPasswordAccount(m_methods)) {
        co_await leaveFamilyBeforeDeletion();
        { auto awaited19 = m_client.deleteAccount(bearer, std::nullopt); co_await awaited19; }
    } else {
        if (!password)
            co_return;
        auto awaited20 = m_client.prelogin(*m_email);
        const CloudKdf kdf = co_await awaited20;
        auto awaited21 = CloudCrypto::deriveKeys(*password, kdf);
        const CloudCrypto::Keys keys = co_await awaited21;
        const StoredWrap stored = co_await storedWrapKey();
        if (stored.status == WrapRead::found && stored.key != keys.wrapKey)
            throw CloudError(401, QStringLiteral("bad_credentials"));
        co_await leaveFamilyBeforeDeletion();
        { auto awaited22 = m_client.deleteAccount(bearer, keys.authKey); co_await awaited22; }
    }
    if (!self)
        co_return;
    clear(false);
    if (!m_sync)
        co_return;
    auto deleting = m_sync->deleteCircle();
    const bool gone = co_await deleting;
    // The relay kept the circle for now: the engine retries at later starts.
    if (!gone)
        Toaster::shared()->show(tr("账号已注销。中继上的同步数据还没删掉，下次启动时会再试。"));
}

// The family keeps a copy on this device; a leave that failed stops the deletion.
QCoro::Task<void> CloudAccount::leaveFamilyBeforeDeletion()
{
    if (inFamily() && m_hooks.leaveFamily)
        co_await m_hooks.leaveFamily();
}

QCoro::Task<void> CloudAccount::changePassword(QString oldPassword, QString newPassword)
{
    if (!m_email)
        co_return;
    const QString email = *m_email;
    const QString bearer = co_await token();
    auto awaited23 = m_client.prelogin(email);
    const CloudKdf kdf = co_await awaited23;
    auto awaited24 = CloudCrypto::deriveKeys(oldPassword, kdf);
    const CloudCrypto::Keys oldKeys = co_await awaited24;
    auto awaited25 = m_client.account(bearer);
    const CloudUser user = co_await awaited25;
    std::optional<QByteArray> plain;
    if (user.bundle) {
        try {
            plain = CloudCrypto::open(*user.bundle, oldKeys.wrapKey);
        } catch (...) {
            throw CloudError(401, QStringLiteral("bad_credentials"));
        }
    }
    const QString salt = CloudCrypto::newSalt();
    auto awaited26 = CloudCrypto::deriveKeys(newPassword, CloudKdf{salt, CloudCrypto::newOps, CloudCrypto::newMem});
    const CloudCrypto::Keys newKeys = co_await awaited26;
    nlohmann::json body = {{"oldAuthKey", oldKeys.authKey.toStdString()},
                           {"salt", salt.toStdString()},
                           {"ops", CloudCrypto::newOps},
                           {"mem", CloudCrypto::newMem},
                           {"authKey", newKeys.authKey.toStdString()},
                           {"bundle", nullptr}};
    if (plain) {
        body["bundle"] = CloudCrypto::seal(*plain, newKeys.wrapKey).toStdString();
        SecureBytes::wipe(*plain);
    }
    auto awaited27 = m_client.changePassword(bearer, body);
    const QString newToken = co_await awaited27;
    writeWrap(CloudCrypto::base64Url(newKeys.wrapKey));
    writeToken(newToken);
    setNeedsPassword(false);
    { auto awaited28 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited28; }
}

QCoro::Task<std::optional<CloudUsage>> CloudAccount::usage()
{
    QPointer<CloudAccount> self(this);
    const QString bearer = co_await token();
    try {
        auto awaited29 = m_client.usage(bearer);
        const CloudUsage result = co_await awaited29;
        co_return result;
    } catch (...) {
        if (self && isUnauthorized(std::current_exception()))
            self->clear(true);
    }
    co_return std::nullopt;
}

QCoro::Task<void> CloudAccount::revokeDevice(QString deviceId)
{
    if (!m_email)
        co_return;
    QStringList entries = m_defaults.stringList(kRevoke);
    const QString entry = deviceId + QLatin1Char('@') + QString::number(now());
    if (!entries.contains(entry))
        entries << entry;
    m_defaults.setValue(kRevoke, entries);
    try {
        co_await sendPendingRevokes();
    } catch (...) {
    }
}

QCoro::Task<void> CloudAccount::sendPendingRevokes()
{
    const QStringList snapshot = m_defaults.stringList(kRevoke);
    const auto drop = [this](const QString &entry) {
        QStringList entries = m_defaults.stringList(kRevoke);
        entries.removeAll(entry);
        m_defaults.setValue(kRevoke, entries);
    };
    for (const QString &entry : snapshot) {
        const qsizetype at = entry.indexOf(QLatin1Char('@'));
        bool ok = false;
        const qint64 before = at < 0 ? 0 : entry.mid(at + 1).toLongLong(&ok);
        if (at < 0 || !ok) {
            drop(entry);
            continue;
        }
        const QString bearer = co_await token();
        { auto awaited30 = m_client.revokeDevice(bearer, entry.left(at), before); co_await awaited30; }
        drop(entry);
    }
}

QCoro::Task<void> CloudAccount::unlockSync(QString password)
{
    if (!m_email)
        co_return;
    const QString email = *m_email;
    auto awaited31 = m_client.prelogin(email);
    const CloudKdf kdf = co_await awaited31;
    auto awaited32 = CloudCrypto::deriveKeys(password, kdf);
    const CloudCrypto::Keys keys = co_await awaited32;
    auto awaited33 = m_client.login(email, keys.authKey, device());
    const CloudSession session = co_await awaited33;
    writeToken(session.token);
    writeWrap(CloudCrypto::base64Url(keys.wrapKey));
    setNeedsPassword(false);
    m_defaults.setValue(kFresh, true);
    { auto awaited34 = serialized([this]() -> QCoro::Task<void> { co_await refresh(true); }); co_await awaited34; }
}

QCoro::Task<void> CloudAccount::resolveConflict(bool useAccount)
{
    const bool password = isPasswordAccount(m_methods);
    StoredWrap wrap;
    if (password) {
        wrap = co_await storedWrapKey();
        if (wrap.status != WrapRead::found)
            co_return;
    }
    const QString bearer = co_await token();
    auto awaited35 = m_client.account(bearer);
    const CloudUser user = co_await awaited35;
    QByteArray localSecret;
    const bool hasLocal = localSecretFingerprint(&localSecret).has_value();
    if (password) {
        if (useAccount) {
            if (inFamily() || !user.bundle)
                co_return;
            const QByteArray secret = CloudCrypto::keyFromBundle(CloudCrypto::open(*user.bundle, wrap.key));
            { auto awaited36 = joinSecret(secret); co_await awaited36; }
            agree(keyFingerprint(secret), user.bundleRev);
            setConflict(false);
        } else if (hasLocal) {
            { auto awaited37 = publishSealedKey(user.bundleRev, localSecret, wrap.key); co_await awaited37; }
            setConflict(false);
        }
        co_return;
    }
    if (useAccount) {
        if (inFamily() || !user.bundle)
            co_return;
        if (const auto fp = CloudCrypto::bundleFingerprint(*user.bundle))
            { auto awaited38 = requestLink(*fp); co_await awaited38; }
    } else if (hasLocal) {
        { auto awaited39 = publishFingerprint(user.bundleRev, localSecret); co_await awaited39; }
        setConflict(false);
    }
}

// ---------------------------------------------------------------- the check

QCoro::Task<void> CloudAccount::serialized(std::function<QCoro::Task<void>()> check)
{
    { auto awaited40 = m_running.run<void>(std::move(check)); co_await awaited40; }
}

QCoro::Task<void> CloudAccount::refresh(bool fresh)
{
    QPointer<CloudAccount> self(this);
    if (!m_email)
        co_return;
    const StoredWrap wrap = co_await storedWrapKey();
    if (!self)
        co_return;
    if (wrap.status == WrapRead::unavailable) {
        setKeyProblem(SyncEngine::keyringUnavailableText());
        co_return;
    }
    if (wrap.status == WrapRead::missing && isPasswordAccount(m_methods)) {
        setNeedsPassword(true);
        co_return;
    }
    const QString bearer = co_await token();
    CloudUser user;
    try {
        { auto awaited41 = m_client.account(bearer); user = co_await awaited41; }
    } catch (...) {
        if (self && isUnauthorized(std::current_exception()))
            self->clear(true);
        throw;
    }
    if (!self || !m_email)
        co_return;
    if (!m_defaults.stringList(kRevoke).isEmpty())
        co_await sendPendingRevokes();
    const bool mayCreate = fresh || m_defaults.boolean(kFresh);
    // The engine could not read its secret: "no keys" would be a lie the decision acts on.
    if (m_sync && m_sync->keyringUnavailable()) {
        setKeyProblem(SyncEngine::keyringUnavailableText());
        co_return;
    }
    setKeyProblem(QString());
    if (wrap.status == WrapRead::found)
        { auto awaited42 = reconcileSealed(mayCreate, user.bundle, user.bundleRev, wrap.key, true); co_await awaited42; }
    else
        { auto awaited43 = reconcileFingerprint(mayCreate, user.bundle, user.bundleRev, true); co_await awaited43; }
    if (self && !m_familyBlock && !m_linkWait && !m_pendingJoin)
        m_defaults.remove(kFresh);
}

QCoro::Task<void> CloudAccount::resume()
{
    if (!m_email)
        co_return;
    try {
        { auto awaited44 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited44; }
    } catch (...) {
    }
}

QCoro::Task<void> CloudAccount::retrySyncStart()
{
    if (!m_email)
        co_return;
    setSyncStartError(QString());
    { auto awaited45 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited45; }
}

QCoro::Task<void> CloudAccount::rebuildCircle()
{
    if (!m_sync)
        co_return;
    const auto keys = SyncKeys::fromSecret(randomBytes(32));
    { auto awaited46 = m_sync->enable(keys, false); co_await awaited46; }
    if (!m_email)
        co_return;
    setSyncStartError(QString());
    { auto awaited47 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited47; }
}

QCoro::Task<void> CloudAccount::leaveFamilyAndJoin()
{
    if (m_hooks.leaveFamilyKeepingCopy) {
        QPointer<CloudAccount> self(this);
        co_await m_hooks.leaveFamilyKeepingCopy();
        if (!self)
            co_return;
    }
    setFamilyBlock(false);
    if (m_conflict)
        { auto awaited48 = serialized([this]() -> QCoro::Task<void> { co_await resolveConflict(true); }); co_await awaited48; }
    else
        { auto awaited49 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited49; }
}

// ---------------------------------------------------------------- the bundle

void CloudAccount::agree(const QString &fingerprint, qint64 rev)
{
    m_defaults.setValue(kLast, fingerprint);
    m_defaults.setValue(kRev, rev);
}

QCoro::Task<void> CloudAccount::publishFingerprint(qint64 expectedRev, QByteArray key)
{
    const QString bearer = co_await token();
    auto awaited50 = m_client.putBundle(bearer, CloudCrypto::fingerprintBundle(key), expectedRev);
    const qint64 rev = co_await awaited50;
    agree(keyFingerprint(key), rev);
}

QCoro::Task<void> CloudAccount::publishSealedKey(qint64 expectedRev, QByteArray key, QByteArray wrapKey)
{
    QByteArray document = CloudCrypto::keyBundle(key);
    const QString sealed = CloudCrypto::seal(document, wrapKey);
    SecureBytes::wipe(document);
    const QString bearer = co_await token();
    auto awaited51 = m_client.putBundle(bearer, sealed, expectedRev);
    const qint64 rev = co_await awaited51;
    agree(keyFingerprint(key), rev);
}

QCoro::Task<void> CloudAccount::joinSecret(QByteArray secret)
{
    const auto keys = SyncKeys::fromSecret(secret);
    if (!keys || !m_sync)
        throw CloudCrypto::BadBundle();
    setFamilyBlock(false);
    { auto awaited52 = m_sync->join(*keys, true); co_await awaited52; }
}

QCoro::Task<void> CloudAccount::startCircle(bool sealed, qint64 bundleRev, QByteArray wrapKey)
{
    if (!m_sync)
        co_return;
    const auto keys = SyncKeys::fromSecret(randomBytes(32));
    { auto awaited53 = m_sync->enable(keys, true); co_await awaited53; }
    if (!m_sync)
        co_return;
    m_sync->startPathMonitor();
    const auto current = m_sync->keys();
    if (!current)
        co_return;
    if (sealed)
        { auto awaited54 = publishSealedKey(bundleRev, current->secret, wrapKey); co_await awaited54; }
    else
        { auto awaited55 = publishFingerprint(bundleRev, current->secret); co_await awaited55; }
}

QCoro::Task<void> CloudAccount::reconcileSealed(bool mayCreate, std::optional<QString> bundle, qint64 bundleRev,
                                                QByteArray wrapKey, bool retry)
{
    std::optional<QByteArray> remote;
    if (bundle) {
        try {
            remote = CloudCrypto::keyFromBundle(CloudCrypto::open(*bundle, wrapKey));
        } catch (...) {
            // Sealed under another password (a reset or change elsewhere): only signing in
            // again brings the new wrap key. Said instead of ending silently for ever.
            setKeyProblem(tr("账号里的同步密钥打不开，请重新登录。"));
            co_return;
        }
    }
    QByteArray local;
    const BundleDecision::Inputs in =
        decisionInputs(remote ? std::optional<QString>(keyFingerprint(*remote)) : std::nullopt, mayCreate, &local);
    std::optional<CloudUser> current;
    try {
        switch (BundleDecision::sealed(in)) {
        case BundleDecision::Action::nothing:
        case BundleDecision::Action::requestLink:
            break;
        case BundleDecision::Action::publish:
            { auto awaited56 = publishSealedKey(bundleRev, local, wrapKey); co_await awaited56; }
            break;
        case BundleDecision::Action::create:
            { auto awaited57 = startCircle(true, bundleRev, wrapKey); co_await awaited57; }
            break;
        case BundleDecision::Action::agree:
            agree(*in.remote, bundleRev);
            if (m_conflict)
                setConflict(false);
            break;
        case BundleDecision::Action::conflict:
            setConflict(true);
            break;
        case BundleDecision::Action::familyBlock:
            setFamilyBlock(true);
            break;
        case BundleDecision::Action::join:
            { auto awaited58 = joinSecret(*remote); co_await awaited58; }
            agree(*in.remote, bundleRev);
            break;
        }
    } catch (const CloudConflict &conflict) {
        current = conflict.current;
    }
    // The account changed meanwhile: decide once more on what it holds now.
    if (current && retry)
        { auto awaited59 = reconcileSealed(mayCreate, current->bundle, current->bundleRev, wrapKey, false); co_await awaited59; }
}

QCoro::Task<void> CloudAccount::reconcileFingerprint(bool mayCreate, std::optional<QString> bundle, qint64 bundleRev,
                                                     bool retry)
{
    QByteArray local;
    const BundleDecision::Inputs in =
        decisionInputs(bundle ? CloudCrypto::bundleFingerprint(*bundle) : std::nullopt, mayCreate, &local);
    std::optional<CloudUser> current;
    try {
        switch (BundleDecision::fingerprint(in)) {
        case BundleDecision::Action::nothing:
        case BundleDecision::Action::join:
            break;
        case BundleDecision::Action::publish:
            { auto awaited60 = publishFingerprint(bundleRev, local); co_await awaited60; }
            break;
        case BundleDecision::Action::create:
            { auto awaited61 = startCircle(false, bundleRev, {}); co_await awaited61; }
            break;
        case BundleDecision::Action::agree:
            agree(*in.remote, bundleRev);
            if (m_conflict)
                setConflict(false);
            cancelLink();
            break;
        case BundleDecision::Action::conflict:
            setConflict(true);
            break;
        case BundleDecision::Action::familyBlock:
            setFamilyBlock(true);
            break;
        case BundleDecision::Action::requestLink:
            setFamilyBlock(false);
            { auto awaited62 = requestLink(*in.remote); co_await awaited62; }
            break;
        }
    } catch (const CloudConflict &conflict) {
        current = conflict.current;
    }
    // The account changed meanwhile: decide once more on what it holds now.
    if (current && retry)
        { auto awaited63 = reconcileFingerprint(mayCreate, current->bundle, current->bundleRev, false); co_await awaited63; }
}

// ---------------------------------------------------------------- device links

QCoro::Task<void> CloudAccount::requestLink(QString fingerprint)
{
    if ((m_linkWait && m_linkWait->expiresAt > now()) || m_pendingJoin)
        co_return;
    const AssetCrypto::X25519KeyPair pair = AssetCrypto::x25519KeyPair();
    QString name = m_sync ? m_sync->selfInfo().name : QString();
    if (name.isEmpty())
        name = SyncEngine::systemDeviceInfo().name;
    const QString bearer = co_await token();
    auto awaited64 = m_client.createLink(bearer, CloudCrypto::base64Url(pair.publicKey), name);
    const CloudLinkCreated created = co_await awaited64;
    const auto channel = dataFromHex(created.id);
    if (!channel || channel->isEmpty())
        co_return;
    // A request lasts at most a quarter of an hour, whatever the service says.
    const qint64 start = now();
    const qint64 expiresAt = std::clamp<qint64>(qint64(created.expiresAt), start, start + maxLinkWaitMs);
    const quint64 generation = ++m_linkGeneration;
    m_linkOffer = LinkOffer{pair.privateKey, *channel};
    setLinkFailed(false);
    setLinkWait(LinkWait{created.id, CryptoLabels::pairCode(pair.publicKey), expiresAt});
    pollLink(generation, created.id, *m_linkOffer, fingerprint, expiresAt);
}

QCoro::Task<void> CloudAccount::pollLink(quint64 generation, QString id, LinkOffer offer, QString fingerprint,
                                         qint64 expiresAt)
{
    QPointer<CloudAccount> self(this);
    const auto cancelled = [&] { return !self || self->m_linkGeneration != generation; };
    const auto fail = [&] {
        if (cancelled())
            return;
        self->setLinkWait(std::nullopt);
        self->m_linkOffer.reset();
        self->setLinkFailed(true);
    };
    while (!cancelled() && now() < expiresAt) {
        std::optional<QString> sealed;
        try {
            const QString bearer = co_await token();
            if (cancelled())
                co_return;
            { auto awaited65 = m_client.pollLink(bearer, id); sealed = co_await awaited65; }
        } catch (const CloudError &error) {
            if (error.status == 404) {
                fail();
                co_return;
            }
        } catch (...) {
        }
        if (cancelled())
            co_return;
        if (!sealed) {
            co_await self->sleep(pollMs);
            continue;
        }
        const auto answer = CloudCrypto::fromBase64Url(*sealed);
        const auto secret =
            answer ? LinkPairing::openAnswer(*answer, offer.privateKey, offer.channel) : std::optional<QByteArray>();
        if (!secret) {
            fail();
            co_return;
        }
        if (keyFingerprint(*secret) != fingerprint) {
            setLinkWait(std::nullopt);
            m_linkOffer.reset();
            try {
                { auto awaited66 = serialized([this]() -> QCoro::Task<void> { co_await refresh(true); }); co_await awaited66; }
            } catch (...) {
            }
            co_return;
        }
        // The service could publish its own fingerprint and answer itself: only the code
        // both people compare proves the secret came from the device that allowed.
        QByteArray publicKey = AssetCrypto::x25519PublicKey(offer.privateKey).value_or(QByteArray());
        m_pendingJoin = PendingJoin{*secret, confirmationCode(*secret, publicKey)};
        setLinkWait(std::nullopt);
        m_linkOffer.reset();
        emit linkWaitChanged();
        co_return;
    }
    if (!cancelled())
        fail();
}

QCoro::Task<void> CloudAccount::confirmLink(bool same)
{
    if (!m_pendingJoin)
        co_return;
    QByteArray secret = m_pendingJoin->secret;
    dropPendingJoin();
    if (!same) {
        SecureBytes::wipe(secret);
        setLinkFailed(true);
        co_return;
    }
    { auto awaited67 = finishLink(secret, keyFingerprint(secret)); co_await awaited67; }
}

QCoro::Task<void> CloudAccount::finishLink(QByteArray secret, QString fingerprint)
{
    QPointer<CloudAccount> self(this);
    { auto awaited68 = joinSecret(secret); co_await awaited68; }
    if (!self)
        co_return;
    const qint64 keptRev = m_defaults.integer(kRev);
    qint64 rev = keptRev;
    try {
        const QString bearer = co_await token();
        auto awaited69 = m_client.account(bearer);
        const CloudUser user = co_await awaited69;
        rev = user.bundleRev;
    } catch (...) {
    }
    if (!self)
        co_return;
    agree(fingerprint, rev);
    setConflict(false);
    m_defaults.remove(kFresh);
    Toaster::shared()->show(tr("已加入同步"));
    emit joinedThroughLink();
}

QCoro::Task<void> CloudAccount::retryLink()
{
    setLinkFailed(false);
    m_defaults.setValue(kFresh, true);
    { auto awaited70 = serialized([this]() -> QCoro::Task<void> { co_await refresh(true); }); co_await awaited70; }
}

QCoro::Task<void> CloudAccount::refreshLinkAsks()
{
    const bool qualifies =
        m_email && !m_methods.isEmpty() && !m_methods.contains(QStringLiteral("password")) && m_sync && m_sync->keys();
    if (!qualifies) {
        setLinkAsks({});
        co_return;
    }
    QPointer<CloudAccount> self(this);
    try {
        const QString bearer = co_await token();
        auto awaited71 = m_client.listLinks(bearer);
        const QList<CloudLinkAsk> asks = co_await awaited71;
        if (self)
            self->setLinkAsks(asks);
    } catch (...) {
        if (self && isUnauthorized(std::current_exception()))
            self->clear(true);
    }
}

QCoro::Task<void> CloudAccount::allowLink(CloudLinkAsk ask)
{
    const auto keys = m_sync ? m_sync->keys() : std::nullopt;
    if (!keys)
        co_return;
    const auto channel = dataFromHex(ask.id);
    const auto epk = CloudCrypto::fromBase64Url(ask.epk);
    if (!channel || channel->isEmpty() || !epk)
        co_return;
    if (epk->size() != 32)
        throw SealedKeyBox::Failure(SealedKeyBox::Failure::Kind::badKey);
    const QByteArray answer = LinkPairing::sealAnswer(keys->secret, LinkRequest{*channel, *epk, ask.name, {}});
    QPointer<CloudAccount> self(this);
    const QString bearer = co_await token();
    { auto awaited72 = m_client.answerLink(bearer, ask.id, CloudCrypto::base64Url(answer)); co_await awaited72; }
    if (!self)
        co_return;
    QList<CloudLinkAsk> rest = m_linkAsks;
    rest.removeIf([&](const CloudLinkAsk &a) { return a.id == ask.id; });
    setLinkAsks(rest);
    setAllowedNotice(tr("已允许『%1』加入。请在那台设备上核对确认码 %2。")
                         .arg(cleanDeviceName(ask.name), confirmationCode(keys->secret, *epk)));
    syncAfterAllow();
}

QCoro::Task<void> CloudAccount::syncAfterAllow()
{
    QPointer<SyncEngine> engine = m_sync;
    QPointer<CloudAccount> self(this);
    for (int i = 0; i < 3; ++i) {
        if (!self)
            co_return;
        co_await self->sleep(5000);
        if (!engine)
            co_return;
        co_await engine->syncNow();
    }
}

QCoro::Task<void> CloudAccount::denyLink(CloudLinkAsk ask)
{
    QList<CloudLinkAsk> rest = m_linkAsks;
    rest.removeIf([&](const CloudLinkAsk &a) { return a.id == ask.id; });
    setLinkAsks(rest);
    try {
        const QString bearer = co_await token();
        { auto awaited73 = m_client.deleteLink(bearer, ask.id); co_await awaited73; }
    } catch (...) {
    }
}
