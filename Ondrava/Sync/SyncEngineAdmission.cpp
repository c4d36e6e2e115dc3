#include "SyncEngine.h"

#include "SealedKeyBox.h"
#include "SyncState.h"

#include <QPointer>

#include <QCoro/QCoroTimer>

std::optional<DeviceAnchor> SyncEngine::ownAnchor() const
{
    const auto key = m_deps.deviceKeys ? m_deps.deviceKeys->signingPublicKey() : std::nullopt;
    if (!key)
        return std::nullopt;
    return DeviceAnchor{m_device, *key};
}

QCoro::Task<LinkSendResult> SyncEngine::admitDevice(LinkRequest request)
{
    if (!m_keys)
        co_return LinkSendResult::failure(tr("这台设备还没有开启同步"));
    if (!isSettled())
        co_return LinkSendResult::failure(tr("同步密钥正在更新，请稍后再试"));
    if (!m_deps.relayBase)
        co_return LinkSendResult::failure(m_deps.relayProblem);
    if (request.outdated)
        co_return LinkSendResult::failure(tr("这台新设备的版本太旧：请先把它更新到最新版本，再让它显示二维码。"));
    const QByteArray secret = m_keys->secret;
    if (LinkPairing::isExpired(request.issuedAt, QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC)))
        co_return LinkSendResult{LinkSendResult::expired, {}};
    const auto self = ownAnchor();
    if (!self)
        co_return LinkSendResult::failure(deviceKeysProblem());
    QByteArray answer;
    try {
        answer = LinkPairing::sealAnswer(LinkPairing::Admission{secret, *self}, request);
    } catch (const SealedKeyBox::Failure &) {
        co_return LinkSendResult::failure(tr("二维码里的公钥无效"));
    }
    // Pinned from the QR code before anything is sent: the new device's writes are taken by
    // this device's word, and it learns the others from it.
    if (const auto known = m_trust->find(request.device); known && known->signingKey != request.signingKey)
        co_return LinkSendResult::failure(tr("二维码里的设备密钥和这台设备先前的不一样，没有连接。"));
    if (!admit(request.device, request.signingKey, request.deviceName))
        co_return LinkSendResult::failure(tr("同步记录写入失败"));
    try {
        co_await LinkPairing::send(LinkPairing::channelName(request.channel), answer, *m_deps.relayBase,
                                   m_deps.session);
    } catch (const RelayError &error) {
        if (error.kind() == RelayError::Kind::http && error.status() == 409)
            co_return LinkSendResult{LinkSendResult::used, {}};
        co_return LinkSendResult::failure(errorMessage(std::current_exception()));
    } catch (...) {
        co_return LinkSendResult::failure(errorMessage(std::current_exception()));
    }
    watchForNewDevice(60000, 3000);
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<void> SyncEngine::watchForNewDevice(int withinMs, int everyMs)
{
    QSet<QString> known;
    for (const auto &peer : std::as_const(m_peers))
        known.insert(peer.id);
    m_watch.cancel();
    m_watch = CancelToken();
    const CancelToken token = m_watch;
    QPointer<SyncEngine> self(this);
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + withinMs;
    while (!token.isCancelled() && QDateTime::currentMSecsSinceEpoch() < deadline) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(everyMs));
        if (!self || token.isCancelled())
            co_return;
        co_await syncNow();
        if (!self)
            co_return;
        for (const auto &peer : std::as_const(m_peers))
            if (!known.contains(peer.id))
                co_return;
    }
}
