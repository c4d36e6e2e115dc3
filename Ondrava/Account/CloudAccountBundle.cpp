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

QCoro::Task<void> CloudAccount::joinSecret(QByteArray secret, std::optional<DeviceAnchor> admitter)
{
    Q_UNUSED(admitter)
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
        const BundleDecision::Action action = BundleDecision::sealed(in);
        switch (action) {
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
        case BundleDecision::Action::conflict:
        case BundleDecision::Action::familyBlock:
            settle(action, in, bundleRev);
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
        const BundleDecision::Action action = BundleDecision::fingerprint(in);
        switch (action) {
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
