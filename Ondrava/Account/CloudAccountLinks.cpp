#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CloudCrypto.h"
#include "CryptoLabels.h"
#include "LinkHandshake.h"
#include "LinkPairing.h"
#include "RelayClient.h"
#include "SealedKeyBox.h"
#include "SecureBytes.h"
#include "SyncEngine.h"
#include "SyncKeys.h"

#include <QPointer>

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

using namespace CloudAccountDetail;

// ---------------------------------------------------------------- device links

namespace {

QUrl pairSlot(const QUrl &base, const QString &id, const QString &suffix)
{
    return LinkPairing::channelAddress(base, QStringLiteral("v1/pair/%1/%2").arg(id, suffix));
}

// The relay's pair slots carry the new device's hello and the sealed admission: write-once,
// as the cloud service's own answer slot is.
QCoro::Task<std::optional<QByteArray>> getSlot(QNetworkAccessManager *session, QUrl url)
{
    const auto reply = co_await LinkPairing::exchange(session, url, std::nullopt, 4096);
    if (reply.status == 404)
        co_return std::nullopt;
    if (reply.status != 200)
        throw RelayError::http(reply.status);
    co_return reply.body;
}

QCoro::Task<void> putSlot(QNetworkAccessManager *session, QUrl url, QByteArray body)
{
    const auto reply = co_await LinkPairing::exchange(session, url, body, 4096);
    if (reply.status < 200 || reply.status > 299)
        throw RelayError::http(reply.status);
}

} // namespace

std::optional<LinkHello> CloudAccount::ownHello(const QByteArray &publicKey) const
{
    const auto anchor = m_sync ? m_sync->ownAnchor() : std::nullopt;
    if (!anchor)
        return std::nullopt;
    return LinkHello{publicKey, anchor->device, anchor->signingKey};
}

QCoro::Task<void> CloudAccount::requestLink(QString fingerprint)
{
    if ((m_linkWait && m_linkWait->expiresAt > now()) || m_pendingJoin || !m_sync || !m_sync->relayBase())
        co_return;
    const AssetCrypto::X25519KeyPair pair = AssetCrypto::x25519KeyPair();
    const auto hello = ownHello(pair.publicKey);
    if (!hello) {
        setKeyProblem(m_sync->deviceKeysProblem());
        co_return;
    }
    QString name = m_sync->selfInfo().name;
    if (name.isEmpty())
        name = SyncEngine::systemDeviceInfo().name;
    const QByteArray helloText = LinkHandshake::encode(*hello);
    const QByteArray commitment = LinkHandshake::commitment(helloText);
    const QString bearer = co_await token();
    // Only the commitment goes to the service: the hello itself waits until an allowing
    // device has shown its own.
    auto awaited64 = m_client.createLink(bearer, CloudCrypto::base64Url(commitment), name);
    const CloudLinkCreated created = co_await awaited64;
    const auto channel = dataFromHex(created.id);
    if (!channel || channel->size() != 16)
        co_return;
    // A request lasts at most a quarter of an hour, whatever the service says.
    const qint64 start = now();
    const qint64 expiresAt = std::clamp<qint64>(qint64(created.expiresAt), start, start + maxLinkWaitMs);
    const quint64 generation = ++m_linkGeneration;
    m_linkOffer = LinkOffer{pair.privateKey, helloText, commitment};
    setLinkFailed(false);
    setLinkWait(LinkWait{created.id, QString(), expiresAt});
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
    const QUrl relay = *m_sync->relayBase();
    QNetworkAccessManager *session = m_sync->session();
    std::optional<QByteArray> allowerHello;
    QString sas;
    while (!cancelled() && now() < expiresAt) {
        if (!allowerHello) {
            // First the allowing device's hello, through the service's answer slot.
            std::optional<QString> answered;
            try {
                const QString bearer = co_await token();
                if (cancelled())
                    co_return;
                { auto awaited65 = m_client.pollLink(bearer, id); answered = co_await awaited65; }
            } catch (const CloudError &error) {
                if (error.status == 404) {
                    fail();
                    co_return;
                }
            } catch (...) {
            }
            if (cancelled())
                co_return;
            const auto text = answered ? CloudCrypto::fromBase64Url(*answered) : std::nullopt;
            if (text && LinkHandshake::decode(*text)) {
                // Now this device's hello: it was fixed by the commitment before either was seen.
                bool revealed = false;
                try {
                    auto revealing = putSlot(session, pairSlot(relay, id, QStringLiteral("req")), offer.helloText);
                    co_await revealing;
                    revealed = true;
                } catch (const RelayError &error) {
                    // Kept there by an earlier try whose answer was lost.
                    revealed = error.kind() == RelayError::Kind::http && error.status() == 409;
                } catch (...) {
                }
                if (cancelled())
                    co_return;
                if (!revealed) {
                    co_await self->sleep(pollMs);
                    continue;
                }
                allowerHello = *text;
                sas = LinkHandshake::check(id, offer.commitment, *allowerHello, offer.helloText);
                setLinkWait(LinkWait{id, sas, expiresAt});
                continue;
            } else if (answered) {
                fail();
                co_return;
            }
            co_await self->sleep(pollMs);
            continue;
        }
        // Then the admission, sealed to this device's key once the other's owner compared.
        std::optional<QByteArray> box;
        try {
            auto fetching = getSlot(session, pairSlot(relay, id, QStringLiteral("ans")));
            box = co_await fetching;
        } catch (...) {
        }
        if (cancelled())
            co_return;
        if (!box) {
            co_await self->sleep(pollMs);
            continue;
        }
        const auto peer = LinkHandshake::decode(*allowerHello);
        const QByteArray transcript = LinkHandshake::transcript(id, offer.commitment, *allowerHello, offer.helloText);
        const auto admission =
            LinkHandshake::open(*box, offer.privateKey, peer->publicKey, id, transcript);
        if (!admission || admission->admitter.device != peer->device || admission->admitter.signingKey != peer->signingKey) {
            fail();
            co_return;
        }
        if (keyFingerprint(admission->secret) != fingerprint) {
            setLinkWait(std::nullopt);
            m_linkOffer.reset();
            try {
                { auto awaited66 = serialized([this]() -> QCoro::Task<void> { co_await refresh(true); }); co_await awaited66; }
            } catch (...) {
            }
            co_return;
        }
        m_pendingJoin = PendingJoin{*admission, sas};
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
    LinkPairing::Admission admission = m_pendingJoin->admission;
    dropPendingJoin();
    if (!same) {
        SecureBytes::wipe(admission.secret);
        setLinkFailed(true);
        // The secret may have gone to someone else as well: only the allowing device can
        // change it.
        toasts().show(tr("两边的确认码不一致，这台设备没有加入。请在允许的那台设备上点「不一致」，同步密钥会随即更换。"));
        co_return;
    }
    { auto awaited67 = finishLink(admission, keyFingerprint(admission.secret)); co_await awaited67; }
}

QCoro::Task<void> CloudAccount::finishLink(LinkPairing::Admission admission, QString fingerprint)
{
    QPointer<CloudAccount> self(this);
    { auto awaited68 = joinSecret(admission.secret, admission.admitter); co_await awaited68; }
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
    toasts().show(tr("已加入同步"));
}

QCoro::Task<void> CloudAccount::retryLink()
{
    setLinkFailed(false);
    m_defaults.setValue(kFresh, true);
    { auto awaited70 = serialized([this]() -> QCoro::Task<void> { co_await refresh(true); }); co_await awaited70; }
}

QString CloudAccount::linkCheck(const QString &id) const
{
    return m_linkRun && m_linkRun->ask.id == id ? m_linkRun->sas : QString();
}

std::optional<CloudLinkAsk> CloudAccount::linkRun() const
{
    return m_linkRun ? std::optional<CloudLinkAsk>(m_linkRun->ask) : std::nullopt;
}

void CloudAccount::endLinkRun()
{
    if (!m_linkRun)
        return;
    SecureBytes::wipe(m_linkRun->privateKey);
    m_linkRun.reset();
    emit linkAsksChanged();
}

namespace {

// A request this device could answer: a 16-byte id and a 32-byte commitment.
std::optional<QByteArray> linkCommitment(const CloudLinkAsk &ask)
{
    const auto commitment = CloudCrypto::fromBase64Url(ask.epk);
    if (!commitment || commitment->size() != 32 || ask.id.size() != 32 || !dataFromHex(ask.id))
        return std::nullopt;
    return commitment;
}

} // namespace

QCoro::Task<void> CloudAccount::refreshLinkAsks()
{
    const bool qualifies =
        m_email && !m_methods.isEmpty() && !m_methods.contains(QStringLiteral("password")) && m_sync && m_sync->keys();
    if (!qualifies) {
        setLinkAsks({});
        m_linkAskCount = 0;
        endLinkRun();
        co_return;
    }
    QPointer<CloudAccount> self(this);
    QList<CloudLinkAsk> asks;
    try {
        const QString bearer = co_await token();
        auto awaited71 = m_client.listLinks(bearer);
        asks = co_await awaited71;
    } catch (...) {
        if (self && isUnauthorized(std::current_exception()))
            self->clear(true);
        co_return;
    }
    if (!self)
        co_return;
    // Only listed here: a request is answered once its owner picked it (takeLinkAsk), so a
    // service that opens many gets no hello for any of them by itself. One answered before is
    // never offered again.
    QList<CloudLinkAsk> open;
    for (const auto &ask : std::as_const(asks))
        if (!m_answeredLinks.contains(ask.id) && linkCommitment(ask))
            open << ask;
    m_linkAskCount = int(open.size());
    setLinkAsks(open.mid(0, shownLinkAsks));
    if (m_linkRun && now() - m_linkRun->answeredAt >= maxLinkWaitMs)
        endLinkRun();
    if (m_linkRun && m_linkRun->sas.isEmpty() && m_sync && m_sync->relayBase()) {
        const QString id = m_linkRun->ask.id;
        std::optional<QByteArray> revealed;
        try {
            auto fetching = getSlot(m_sync->session(), pairSlot(*m_sync->relayBase(), id, QStringLiteral("req")));
            revealed = co_await fetching;
        } catch (...) {
        }
        if (!self)
            co_return;
        if (revealed && m_linkRun && m_linkRun->ask.id == id) {
            const auto hello = LinkHandshake::decode(*revealed);
            if (!hello || LinkHandshake::commitment(*revealed) != m_linkRun->commitment) {
                // A hello the commitment does not name is someone else's: the run ends, and the
                // owner hears of it, for it is what a service standing in the middle would send.
                endLinkRun();
                toasts().show(tr("那台设备发来的核对信息和它的请求对不上，这次加入请求已作废。如果是你自己在登录，请在那台设备上重试。"));
            } else {
                m_linkRun->requesterHello = *revealed;
                m_linkRun->requester = *hello;
                m_linkRun->sas = LinkHandshake::check(id, m_linkRun->commitment, m_linkRun->helloText, *revealed);
            }
        }
    }
    emit linkAsksChanged();
}

QCoro::Task<void> CloudAccount::takeLinkAsk(CloudLinkAsk ask)
{
    if (m_linkRun)
        throw LinkBusy();
    const auto commitment = linkCommitment(ask);
    if (!commitment || m_answeredLinks.contains(ask.id) || !m_sync || !m_sync->keys())
        co_return;
    const AssetCrypto::X25519KeyPair pair = AssetCrypto::x25519KeyPair();
    const auto hello = ownHello(pair.publicKey);
    if (!hello) {
        setKeyProblem(m_sync->deviceKeysProblem());
        co_return;
    }
    // Counted as answered before it is sent: whatever comes of it, this request is done with.
    m_answeredLinks.insert(ask.id);
    LinkPeer peer{ask, now(), pair.privateKey, LinkHandshake::encode(*hello), *commitment, {}, {}, {}};
    m_linkRun = peer;
    QList<CloudLinkAsk> rest = m_linkAsks;
    rest.removeIf([&](const CloudLinkAsk &a) { return a.id == ask.id; });
    m_linkAskCount = std::max(0, m_linkAskCount - 1);
    setLinkAsks(rest);
    emit linkAsksChanged();
    QPointer<CloudAccount> self(this);
    try {
        const QString bearer = co_await token();
        if (!self)
            co_return;
        auto answering = m_client.answerLink(bearer, ask.id, CloudCrypto::base64Url(peer.helloText));
        co_await answering;
    } catch (...) {
        // Answered by another device of the account first, gone, or the service failed: this
        // device takes no part in it.
        if (self && m_linkRun && m_linkRun->ask.id == ask.id)
            endLinkRun();
        throw;
    }
}

QCoro::Task<void> CloudAccount::allowLink(CloudLinkAsk ask)
{
    const auto keys = m_sync ? m_sync->keys() : std::nullopt;
    const auto anchor = m_sync ? m_sync->ownAnchor() : std::nullopt;
    if (!keys || !anchor)
        co_return;
    // Nothing goes before both devices showed the digits the owner compared, and only for the
    // request this device answers.
    if (!m_linkRun || m_linkRun->ask.id != ask.id || m_linkRun->sas.isEmpty() || !m_linkRun->requester
        || !m_sync->relayBase())
        throw LinkNotReady();
    const LinkPeer peer = *m_linkRun;
    // Pinned from the hello whose digits the owner compared, before the secret goes: the
    // circle takes the new device's writes on this device's word.
    if (const auto known = m_sync->trust().find(peer.requester->device);
        known && known->signingKey != peer.requester->signingKey)
        throw SyncFailure(tr("这台设备的密钥和先前记下的不一样，没有允许。"));
    if (!m_sync->admit(peer.requester->device, peer.requester->signingKey, ask.name))
        throw SyncFailure(SyncEngine::tr("同步记录写入失败"));
    const QByteArray transcript =
        LinkHandshake::transcript(ask.id, peer.commitment, peer.helloText, *peer.requesterHello);
    const auto box = LinkHandshake::seal(LinkPairing::Admission{keys->secret, *anchor}, peer.privateKey,
                                         peer.requester->publicKey, ask.id, transcript);
    if (!box)
        throw SealedKeyBox::Failure(SealedKeyBox::Failure::Kind::badKey);
    QPointer<CloudAccount> self(this);
    { auto sending = putSlot(m_sync->session(), pairSlot(*m_sync->relayBase(), ask.id, QStringLiteral("ans")), *box); co_await sending; }
    if (!self)
        co_return;
    endLinkRun();
    m_allowedDevice = peer.requester->device;
    setAllowedNotice(tr("已允许『%1』加入。请在那台设备上核对确认码 %2。").arg(cleanDeviceName(ask.name), peer.sas));
    syncAfterAllow();
}

QCoro::Task<void> CloudAccount::reportLinkMismatch()
{
    const QString device = m_allowedDevice;
    dismissAllowedNotice();
    if (device.isEmpty() || !m_sync)
        co_return;
    // The secret may have reached someone in the middle: the circle gets a new key that only
    // the devices already in it receive, and the device it went to is out.
    { auto removing = m_sync->removeDevice(device, false); co_await removing; }
}

void CloudAccount::mismatchAfterAllow()
{
    [](QPointer<CloudAccount> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        Toasts &toasts = self->toasts();
        try {
            auto reporting = self->reportLinkMismatch();
            co_await reporting;
            toasts.show(tr("同步密钥已经更换，那台设备已被移出同步"));
        } catch (...) {
            toasts.show(SyncEngine::errorMessage(std::current_exception()));
        }
    }(this);
}

QCoro::Task<void> CloudAccount::syncAfterAllow()
{
    QPointer<SyncEngine> engine = m_sync;
    QPointer<CloudAccount> self(this);
    for (int i = 0; i < 3; ++i) {
        if (!self)
            co_return;
        co_await self->sleep(5000);
        // An account closed during the pause starts no pass: its engine is going too.
        if (!self || !engine)
            co_return;
        co_await engine->syncNow();
    }
}

QCoro::Task<void> CloudAccount::denyLink(CloudLinkAsk ask)
{
    QList<CloudLinkAsk> rest = m_linkAsks;
    const qsizetype before = rest.size();
    rest.removeIf([&](const CloudLinkAsk &a) { return a.id == ask.id; });
    m_linkAskCount = std::max(0, m_linkAskCount - int(before - rest.size()));
    setLinkAsks(rest);
    m_answeredLinks.insert(ask.id);
    if (m_linkRun && m_linkRun->ask.id == ask.id)
        endLinkRun();
    try {
        const QString bearer = co_await token();
        { auto awaited73 = m_client.deleteLink(bearer, ask.id); co_await awaited73; }
    } catch (...) {
    }
}
