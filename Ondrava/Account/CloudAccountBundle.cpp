#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CloudCrypto.h"
#include "SyncEngine.h"
#include "SyncKeys.h"

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

using namespace CloudAccountDetail;

// ---------------------------------------------------------------- the bundle

void CloudAccount::agree(const QString &fingerprint, qint64 rev)
{
    m_defaults.setValue(kLast, fingerprint);
    m_defaults.setValue(kRev, rev);
    m_defaults.remove(kHeld);
}

// The outcomes both kinds of bundle settle alike: the same key, two keys, or a family's.
void CloudAccount::settle(BundleDecision::Action action, const BundleDecision::Inputs &in, qint64 bundleRev)
{
    switch (action) {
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
    default:
        break;
    }
}

qint64 CloudAccount::highestEpoch() const
{
    return m_email ? m_defaults.integer(epochKey(*m_email)) : 0;
}

bool CloudAccount::isRollback(const CloudCrypto::BundleInfo &info) const
{
    // Version 1 has no epoch: any epoch seen is later than all of them.
    return info.version == 2 ? info.epoch < highestEpoch() : highestEpoch() > 0;
}

void CloudAccount::noteEpoch(qint64 epoch)
{
    if (m_email && epoch > highestEpoch())
        m_defaults.setValue(epochKey(*m_email), epoch);
}

CloudCrypto::BundleContent CloudAccount::ownContent(qint64 epoch, const QByteArray &key)
{
    CloudCrypto::BundleContent content{key, m_sync ? m_sync->ownAnchor() : std::nullopt, {}};
    if (content.publisher && m_email && m_sync->deviceKeys())
        content.signature = m_sync->deviceKeys()
                                ->sign(CloudCrypto::publisherStatement(*m_email, epoch, CloudCrypto::fingerprint(key),
                                                                       content.publisher->device))
                                .value_or(QByteArray());
    return content;
}

CloudAccount::Publisher CloudAccount::publisherOf(const CloudCrypto::BundleContent &content)
{
    // A circle kept from before devices signed lists nobody to tell by: followed as ever.
    if (!m_sync || !m_sync->trust().established())
        return Publisher::listed;
    const auto entry = content.publisher ? m_sync->trust().find(content.publisher->device) : std::nullopt;
    if (entry && entry->removed)
        return Publisher::removed;
    // Every device that had the password typed keeps the lock the bundle is sealed to, a device
    // removed since among them: only a listed device's signature shows the key is its circle's.
    if (!entry || content.signature.isEmpty() || entry->signingKey != content.publisher->signingKey)
        return Publisher::unknown;
    return Publisher::listed;
}

void CloudAccount::holdBack(Publisher publisher, const QString &fingerprint)
{
    const QString why = publisher == Publisher::removed ? QStringLiteral("removed:") : QStringLiteral("unknown:");
    m_defaults.setValue(kHeld, why + fingerprint);
    heldBack(fingerprint);
}

bool CloudAccount::isHeld(const QString &fingerprint)
{
    return m_defaults.string(kHeld).endsWith(u':' + fingerprint);
}

bool CloudAccount::heldBack(const QString &fingerprint)
{
    const QString held = m_defaults.string(kHeld);
    if (held == QStringLiteral("removed:") + fingerprint) {
        setKeyProblem(
            tr("账号里的同步密钥是一台已经移除的设备放上去的，没有采用。请修改账号密码，让它再也放不上来。"));
        return true;
    }
    // The owner may still take it, knowingly: the two circles are shown as a conflict.
    if (held == QStringLiteral("unknown:") + fingerprint) {
        setConflict(true);
        return true;
    }
    return false;
}

void CloudAccount::forgetPasswordKeys()
{
    if (!m_passwordKeys)
        return;
    SecureBytes::wipe(m_passwordKeys->wrapKey);
    SecureBytes::wipe(m_passwordKeys->sealKey);
    SecureBytes::wipe(m_passwordKeys->signKey);
    m_passwordKeys.reset();
}

QCoro::Task<void> CloudAccount::publishFingerprint(qint64 expectedRev, QByteArray key)
{
    const qint64 epoch = highestEpoch() + 1;
    const QString bearer = co_await token();
    auto awaited50 = m_client.putBundle(bearer, CloudCrypto::fingerprintBundle(key, epoch), expectedRev);
    const qint64 rev = co_await awaited50;
    noteEpoch(epoch);
    agree(keyFingerprint(key), rev);
}

QCoro::Task<void> CloudAccount::publishSealedKey(qint64 expectedRev, QByteArray key, CloudCrypto::Lock lock)
{
    if (!m_email)
        co_return;
    // Each bundle is sealed under a key of its own, to the password's key only: a device
    // removed since the last one cannot open it, whatever it kept.
    const qint64 epoch = highestEpoch() + 1;
    const QString sealed = CloudCrypto::sealBundle(*m_email, epoch, ownContent(epoch, key), lock);
    const QString bearer = co_await token();
    auto awaited51 = m_client.putBundle(bearer, sealed, expectedRev);
    const qint64 rev = co_await awaited51;
    noteEpoch(epoch);
    agree(keyFingerprint(key), rev);
}

QCoro::Task<void> CloudAccount::joinSecret(QByteArray secret, std::optional<DeviceAnchor> admitter)
{
    const auto keys = SyncKeys::fromSecret(secret);
    if (!keys || !m_sync)
        throw CloudCrypto::BadBundle();
    setFamilyBlock(false);
    { auto awaited52 = m_sync->join(*keys, true, admitter); co_await awaited52; }
    // Let in by the password: the circle's devices take this one's writes on the account's word.
    if (m_sync && m_passwordKeys)
        m_sync->admitByAccount(m_passwordKeys->signKey);
}

QCoro::Task<void> CloudAccount::startCircle(bool sealed, qint64 bundleRev, std::optional<CloudCrypto::Lock> lock)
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
    if (sealed && lock)
        { auto awaited54 = publishSealedKey(bundleRev, current->secret, *lock); co_await awaited54; }
    else
        { auto awaited55 = publishFingerprint(bundleRev, current->secret); co_await awaited55; }
}

QCoro::Task<void> CloudAccount::reconcileSealed(bool mayCreate, std::optional<QString> bundle, qint64 bundleRev,
                                                CloudCrypto::Lock lock, bool retry)
{
    const auto info = bundle ? CloudCrypto::bundleInfo(*bundle) : std::nullopt;
    // An older bundle than one already seen is a rollback: someone put back a circle key that
    // was since replaced, so it is neither opened, joined nor agreed with (nor offered as a
    // choice after signing in again: the highest epoch outlives a sign-out).
    if (info && isRollback(*info)) {
        setKeyProblem(tr("账号里的同步密钥是旧的（有人把它换回了早先的版本），没有采用。"));
        co_return;
    }
    std::optional<CloudCrypto::BundleContent> opened;
    std::optional<QString> remote;
    if (bundle && m_passwordKeys && m_email) {
        try {
            opened = CloudCrypto::openBundle(*bundle, *m_email, *m_passwordKeys);
            remote = keyFingerprint(opened->secret);
        } catch (...) {
            // Sealed under another password (a reset or change elsewhere): only signing in
            // again brings the new keys. Said instead of ending silently for ever.
            setKeyProblem(tr("账号里的同步密钥打不开，请重新登录。"));
            co_return;
        }
    } else if (info && info->version == 2) {
        // Without the password the fingerprint in the clear stands for the secret; the epoch
        // and the account it is bound to are checked by whoever opens it.
        remote = info->fingerprint;
    } else if (bundle && !info) {
        setKeyProblem(tr("账号里的同步密钥打不开，请重新登录。"));
        co_return;
    }
    if (info && info->version == 2)
        noteEpoch(info->epoch);
    QByteArray local;
    const BundleDecision::Inputs in = decisionInputs(remote, mayCreate, &local);
    std::optional<CloudUser> current;
    try {
        BundleDecision::Action action = BundleDecision::sealed(in);
        if (action == BundleDecision::Action::conflict && m_useAccountOnUnlock && opened)
            action = BundleDecision::Action::join;
        // A key this device did not follow before is not followed now, nor the password asked for it.
        if (action == BundleDecision::Action::join && in.local && !m_accountChosen && heldBack(*remote))
            co_return;
        // The account's key changed since this device agreed, as it does when another device
        // removes one: the key change is read from the circle first, so this device follows it
        // there instead of being asked for the password or merging into the new circle.
        if (action == BundleDecision::Action::join && in.local && retry && m_sync) {
            QPointer<CloudAccount> self(this);
            { auto syncing = m_sync->syncNow(); co_await syncing; }
            if (!self)
                co_return;
            { auto again = reconcileSealed(mayCreate, bundle, bundleRev, lock, false); co_await again; }
            co_return;
        }
        switch (action) {
        case BundleDecision::Action::nothing:
        case BundleDecision::Action::requestLink:
            break;
        case BundleDecision::Action::publish:
            { auto awaited56 = publishSealedKey(bundleRev, local, lock); co_await awaited56; }
            break;
        case BundleDecision::Action::create:
            { auto awaited57 = startCircle(true, bundleRev, lock); co_await awaited57; }
            break;
        case BundleDecision::Action::agree:
        case BundleDecision::Action::conflict:
        case BundleDecision::Action::familyBlock:
            settle(action, in, bundleRev);
            break;
        case BundleDecision::Action::join:
            // Read the circle first and still behind the account: the relay does not show the
            // key change the account's bundle went on to.
            if (in.local && !retry && m_sync)
                m_sync->noteAccountKeyAhead(true);
            // Only the password opens what is to be joined.
            if (!opened) {
                // And the account's key is the one to take once it is typed.
                if (in.local)
                    m_useAccountOnUnlock = true;
                setNeedsPassword(true);
                break;
            }
            // Following the account out of this device's own circle: only into a key a device of
            // that circle put there. One removed from it keeps the lock and may seal a key of its
            // own, which would take this device's writes (and the others' after it) to it.
            if (in.local && !m_accountChosen) {
                if (const Publisher from = publisherOf(*opened); from != Publisher::listed) {
                    m_useAccountOnUnlock = false;
                    holdBack(from, *remote);
                    break;
                }
            }
            m_useAccountOnUnlock = false;
            m_accountChosen = false;
            { auto awaited58 = joinSecret(opened->secret, opened->publisher); co_await awaited58; }
            agree(*remote, bundleRev);
            setConflict(false);
            break;
        }
    } catch (const CloudConflict &conflict) {
        current = conflict.current;
    }
    // The account changed meanwhile: decide once more on what it holds now.
    if (current && retry)
        { auto awaited59 = reconcileSealed(mayCreate, current->bundle, current->bundleRev, lock, false); co_await awaited59; }
}

QCoro::Task<void> CloudAccount::reconcileFingerprint(bool mayCreate, std::optional<QString> bundle, qint64 bundleRev,
                                                     bool retry)
{
    if (bundle) {
        const qint64 epoch = CloudCrypto::fingerprintEpoch(*bundle);
        if (epoch < highestEpoch()) {
            setKeyProblem(tr("账号里的同步密钥是旧的（有人把它换回了早先的版本），没有采用。"));
            co_return;
        }
        noteEpoch(epoch);
    }
    QByteArray local;
    const BundleDecision::Inputs in =
        decisionInputs(bundle ? CloudCrypto::bundleFingerprint(*bundle) : std::nullopt, mayCreate, &local);
    // The account's key changed since this device agreed while its own stayed: the key change is
    // read from the circle first; a circle still behind after that was not shown it.
    if (in.remote && in.local && *in.remote != *in.local && in.last && *in.last == *in.local && !mayCreate && m_sync) {
        if (retry) {
            QPointer<CloudAccount> self(this);
            { auto syncing = m_sync->syncNow(); co_await syncing; }
            if (!self)
                co_return;
            { auto again = reconcileFingerprint(mayCreate, bundle, bundleRev, false); co_await again; }
            co_return;
        }
        m_sync->noteAccountKeyAhead(false);
    }
    std::optional<CloudUser> current;
    try {
        const BundleDecision::Action action = BundleDecision::fingerprint(in);
        switch (action) {
        case BundleDecision::Action::nothing:
        case BundleDecision::Action::join:
            break;
        case BundleDecision::Action::publish:
            { auto awaited60 = publishFingerprint(bundleRev, local); co_await awaited60; }
            break;
        case BundleDecision::Action::create:
            { auto awaited61 = startCircle(false, bundleRev, std::nullopt); co_await awaited61; }
            break;
        case BundleDecision::Action::agree:
            settle(action, in, bundleRev);
            cancelLink();
            break;
        case BundleDecision::Action::conflict:
        case BundleDecision::Action::familyBlock:
            settle(action, in, bundleRev);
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
