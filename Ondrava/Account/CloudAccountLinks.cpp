#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CloudCrypto.h"
#include "CryptoLabels.h"
#include "LinkPairing.h"
#include "SealedKeyBox.h"
#include "SyncEngine.h"
#include "SyncKeys.h"
#include "Toaster.h"

#include <QPointer>

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

using namespace CloudAccountDetail;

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
