#include "LinkPairing.h"

#include "AssetCrypto.h"
#include "RelayClient.h"
#include "SealedBox.h"
#include "SyncKeys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace {

constexpr char kVersion = 0x01;
constexpr qint64 kMaxAnswerBody = 1024;

QUrl linkAddress(const QUrl &base, const QString &channelHex)
{
    QUrl out = base;
    QString path = out.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    out.setPath(path + QStringLiteral("v1/link/") + channelHex);
    return out;
}

struct Reply
{
    int status = 0;
    QByteArray body;
};

QCoro::Task<Reply> request(QNetworkAccessManager *session, QUrl url, std::optional<QByteArray> body)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30000);
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        body ? session->put(request, *body) : session->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw RelayError::network(reply->error(), reply->errorString());
        throw RelayError::badResponse();
    }
    co_return Reply{status.toInt(), reply->read(kMaxAnswerBody + 1)};
}

} // namespace

namespace LinkPairing {

QByteArray deriveKey(const QByteArray &shared, const QByteArray &channel)
{
    return AssetCrypto::hkdfSha256(shared, channel, QByteArrayLiteral("ondrava/link"), 32);
}

bool isExpired(const std::optional<QDateTime> &issuedAt, const QDateTime &now)
{
    if (!issuedAt)
        return false;
    const qint64 age = issuedAt->secsTo(now);
    return age > maxAgeSeconds || age < -maxFutureSeconds;
}

QByteArray sealAnswer(const QByteArray &secret, const LinkRequest &request)
{
    const auto ephemeral = AssetCrypto::x25519KeyPair();
    const auto shared = AssetCrypto::x25519(ephemeral.privateKey, request.peerKey);
    if (!shared)
        throw BadKey();
    const auto box = SealedBox::seal(deriveKey(*shared, request.channel), secret);
    if (!box)
        throw BadKey();
    // The box is 0x01, nonce, ciphertext, tag; the answer puts the ephemeral key after the version.
    return QByteArray(1, kVersion) + ephemeral.publicKey + box->mid(1);
}

std::optional<QByteArray> openAnswer(const QByteArray &answer, const QByteArray &privateKey, const QByteArray &channel)
{
    if (answer.size() != answerSize || answer.at(0) != kVersion)
        return std::nullopt;
    const auto shared = AssetCrypto::x25519(privateKey, answer.mid(1, 32));
    if (!shared)
        return std::nullopt;
    const auto secret = SealedBox::open(deriveKey(*shared, channel), QByteArray(1, kVersion) + answer.mid(33));
    if (!secret || secret->size() != 32)
        return std::nullopt;
    return secret;
}

QString channelName(const QByteArray &channel)
{
    return AssetCrypto::hexString(channel);
}

QCoro::Task<void> postAnswer(QString channelHex, QByteArray answer, QUrl base, QNetworkAccessManager *session)
{
    const Reply reply = co_await request(session, linkAddress(base, channelHex), answer);
    if (reply.status < 200 || reply.status > 299)
        throw RelayError::http(reply.status);
}

QCoro::Task<std::optional<QByteArray>> fetchAnswer(QString channelHex, QUrl base, QNetworkAccessManager *session)
{
    const Reply reply = co_await request(session, linkAddress(base, channelHex), std::nullopt);
    if (reply.status == 404)
        co_return std::nullopt;
    if (reply.status != 200)
        throw RelayError::http(reply.status);
    if (reply.body.size() > kMaxAnswerBody)
        throw RelayError::badResponse();
    co_return reply.body;
}

} // namespace LinkPairing
