/*
 * Carries out what the signed-in user asks of the account: ending or deleting it, changing its
 * password, revoking devices and settling a key conflict. Requests take a bearer from token() and
 * go through m_client, and after the service has answered the local token, wrap and settings are
 * brought into line. Password changes and unlocks then queue refresh() through serialized(), so
 * the outcome is decided by the same check as elsewhere. Revocations wait in the settings under
 * kRevoke until the service has taken them. Since the object may be destroyed while a call is
 * suspended, methods that go on using it afterwards hold a QPointer and test it.
 */
#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CloudCrypto.h"
#include "SyncEngine.h"

#include <QPointer>

#include <nlohmann/json.hpp>

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

using namespace CloudAccountDetail;

// ---------------------------------------------------------------- management

QCoro::Task<void> CloudAccount::signOut(bool keepData, bool force)
{
    if (m_sync && m_sync->isEnabled()) {
        bool sent = true;
        // Without an announceLeave hook, sent stays true and sign-out goes on.
        if (m_deps.announceLeave) {
            QCoro::Task<bool> announcing = m_deps.announceLeave(leaveLimitMs);
            sent = co_await announcing;
        }
        // Thrown before anything local is cleared, so the caller can ask the user and call again
        // with force set.
        if (!sent && !force)
            throw LeaveNotSent();
    }
    QPointer<CloudAccount> self(this);
    const QString bearer = co_await token();
    // A failed logout is swallowed: signing out here must also work when the service can't be
    // reached.
    try {
        { auto awaited18 = m_client.logout(bearer); co_await awaited18; }
    } catch (...) {
    }
    if (!self)
        co_return;
    clear(false);
    if (m_deps.leaveFamilyHere) {
        co_await m_deps.leaveFamilyHere();
        if (!self)
            co_return;
    }
    if (!m_sync)
        co_return;
    // Sync is turned off before the records are erased, so the erasing starts only once turnOff
    // has finished.
    co_await m_sync->turnOff(false);
    if (!keepData && self && m_deps.eraseRecords)
        co_await m_deps.eraseRecords();
}

// Steps run from what can still fail to what follows from success: the password comparison,
// leaving the family, the service's deletion, then local state and the relay's circle. An
// exception from any of the first three leaves this device signed in.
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
        // Compares the derived keys with whichever form is stored, so a mistyped password is
        // refused before the family is left. With neither form stored there is nothing to compare.
        if ((stored.lock && *stored.lock != keys.lock()) || (stored.legacyWrap && *stored.legacyWrap != keys.wrapKey))
            throw CloudError(401, QStringLiteral("bad_credentials"));
        co_await leaveFamilyBeforeDeletion();
        { auto awaited22 = m_client.deleteAccount(bearer, keys.authKey); co_await awaited22; }
    }
    if (!self)
        co_return;
    clear(false);
    if (!m_sync)
        co_return;
    // Fetched before the await, because the message below is shown without testing whether this
    // object still exists.
    Toasts &toasts = this->toasts();
    auto deleting = m_sync->deleteCircle();
    const bool gone = co_await deleting;
    // The relay kept the circle for now: the engine retries at later starts.
    if (!gone)
        toasts.show(tr("账号已注销。中继上的同步数据还没删掉，下次启动时会再试。"));
}

// The family keeps a copy on this device; a leave that failed stops the deletion.
QCoro::Task<void> CloudAccount::leaveFamilyBeforeDeletion()
{
    if (inFamily() && m_deps.leaveFamily)
        co_await m_deps.leaveFamily();
}

// Derives one key set from the old password with the account's current parameters and one from the
// new password with a fresh salt. The service gets both authKeys and the sealed bundle, not the
// passwords. Until it accepts, nothing stored on this device changes.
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
    std::optional<CloudCrypto::BundleContent> content;
    // A bundle put back from before one this device saw is not sealed afresh under the new
    // password, which would pass the old key off as the newest: it is dropped, and the check
    // after the change publishes this device's own.
    // Nor one this device did not follow: a device removed from the circle put it there.
    const auto info = user.bundle ? CloudCrypto::bundleInfo(*user.bundle) : std::nullopt;
    // The held test applies to version 2 bundles only. If there is no bundle, or bundleInfo can't
    // read it, content stays empty and the request carries a null bundle.
    if (info && !isRollback(*info) && !(info->version == 2 && isHeld(info->fingerprint))) {
        try {
            content = CloudCrypto::openBundle(*user.bundle, email, oldKeys);
        } catch (...) {
            // Any failure to open the bundle is reported as a wrong old password, and the change
            // stops before the request is sent.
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
    // The same content, sealed to the new password's key at the next epoch.
    const qint64 epoch = highestEpoch() + 1;
    if (content) {
        // The signature is over the epoch: this device signs its own key anew; another's goes
        // on unsigned, for the devices of its circle to tell apart.
        QByteArray local;
        // localSecretFingerprint also fills local with this device's secret. If that equals the
        // bundle's secret, ownContent rebuilds the content for the new epoch.
        if (localSecretFingerprint(&local) && local == content->secret)
            content = ownContent(epoch, local);
        else
            content->signature.clear();
        body["bundle"] = CloudCrypto::sealBundle(email, epoch, *content, newKeys.lock()).toStdString();
        SecureBytes::wipe(content->secret);
    }
    auto awaited27 = m_client.changePassword(bearer, body);
    const QString newToken = co_await awaited27;
    // Noted only after the service accepted: with a highest epoch of 7 the bundle is sealed at 8,
    // and a failed request leaves 7 in place.
    if (content)
        noteEpoch(epoch);
    // Must be stored before the check below: refresh() asks for the password when it finds no
    // lock, and its requests need the new token.
    writeWrap(newKeys.lock().text());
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
        // An unauthorized answer signs the account out locally; other failures of the request just
        // give no usage.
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
    // Saved before sending, so a revocation that fails now is sent by a later refresh(), which
    // looks for pending entries.
    m_defaults.setValue(kRevoke, entries);
    try {
        co_await sendPendingRevokes();
    } catch (...) {
    }
}

// Sends entries in order and stops at the first exception, which goes to the caller; that entry
// and those after it stay queued.
QCoro::Task<void> CloudAccount::sendPendingRevokes()
{
    const QStringList snapshot = m_defaults.stringList(kRevoke);
    const auto drop = [this](const QString &entry) {
        // Reads the list again instead of writing back the snapshot, so entries added while a
        // request was suspended are kept.
        QStringList entries = m_defaults.stringList(kRevoke);
        entries.removeAll(entry);
        m_defaults.setValue(kRevoke, entries);
    };
    for (const QString &entry : snapshot) {
        // "a1@1700" splits into device "a1" and time 1700. "a1" and "a1@x" can't be parsed and are
        // dropped, or they would stay in the queue for good.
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
    auto awaited31 = passwordLogin(m_client, *m_email, password, device());
    const PasswordLogin login = co_await awaited31;
    writeToken(login.session.token);
    writeWrap(login.keys.lock().text());
    // Kept in memory for the one check below; refresh() forgets them when it ends.
    m_passwordKeys = login.keys;
    setNeedsPassword(false);
    // Stored as well as passed to refresh(): if this check fails, a later one still finds the
    // permission to create a key.
    m_defaults.setValue(kFresh, true);
    { auto awaited34 = serialized([this]() -> QCoro::Task<void> { co_await refresh(true); }); co_await awaited34; }
}

// Choosing this device's key publishes it over the revision just read and then clears the
// conflict. Choosing the account's key only starts the process, by a password prompt or a device
// link, and the conflict stays set here.
QCoro::Task<void> CloudAccount::resolveConflict(bool useAccount)
{
    const bool password = isPasswordAccount(m_methods);
    StoredWrap wrap;
    if (password) {
        wrap = co_await storedWrapKey();
        if (!wrap.lock)
            co_return;
    }
    const QString bearer = co_await token();
    auto awaited35 = m_client.account(bearer);
    const CloudUser user = co_await awaited35;
    QByteArray localSecret;
    const bool hasLocal = localSecretFingerprint(&localSecret).has_value();
    if (password) {
        if (useAccount) {
            // Nothing happens while in a family; leaveFamilyAndJoin() leaves it first and then
            // calls this with true.
            if (inFamily() || !user.bundle)
                co_return;
            // Only the password opens the account's circle: it is asked, and the check that
            // follows the unlock joins it.
            m_useAccountOnUnlock = true;
            m_accountChosen = true;
            setNeedsPassword(true);
        } else if (hasLocal) {
            { auto awaited37 = publishSealedKey(user.bundleRev, localSecret, *wrap.lock); co_await awaited37; }
            setConflict(false);
        }
        co_return;
    }
    if (useAccount) {
        if (inFamily() || !user.bundle)
            co_return;
        // The fingerprint goes along so that pollLink() can tell whether the secret it receives is
        // the one the account's bundle names.
        if (const auto fp = CloudCrypto::bundleFingerprint(*user.bundle))
            { auto awaited38 = requestLink(*fp); co_await awaited38; }
    } else if (hasLocal) {
        { auto awaited39 = publishFingerprint(user.bundleRev, localSecret); co_await awaited39; }
        setConflict(false);
    }
}
