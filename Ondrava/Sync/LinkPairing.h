#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// What a new device shows as its QR code: the link channel (also the HKDF salt), its X25519
// public key, its name and when it made the request.
struct LinkRequest
{
    QByteArray channel;
    QByteArray peerKey;
    QString deviceName;
    std::optional<QDateTime> issuedAt;
};

// Handing a circle secret to a new device through the relay's link channel: sealed under a
// key only the holder of the request's private key can derive.
namespace LinkPairing {

// An unusable public key (wrong size, or an all-zero shared secret).
struct BadKey : std::runtime_error
{
    BadKey() : std::runtime_error("bad link key") {}
};

inline constexpr int answerSize = 93;
inline constexpr qint64 maxAgeSeconds = 420;
// A request from further ahead than this is taken for a wrong clock, not a fresh request.
inline constexpr qint64 maxFutureSeconds = 60;

// HKDF-SHA256 of the shared secret, salt the channel, info "ondrava/link", 32 bytes.
QByteArray deriveKey(const QByteArray &shared, const QByteArray &channel);
bool isExpired(const std::optional<QDateTime> &issuedAt, const QDateTime &now);
// 0x01, the ephemeral public key, nonce, sealed secret, tag: 93 bytes. Throws BadKey.
QByteArray sealAnswer(const QByteArray &secret, const LinkRequest &request);
// The circle secret of an answer to a request made with `privateKey`; none unless the
// answer is exactly 93 bytes of version 1 that opens to 32 bytes.
std::optional<QByteArray> openAnswer(const QByteArray &answer, const QByteArray &privateKey, const QByteArray &channel);

QString channelName(const QByteArray &channel);
// PUT without authorisation; throws RelayError (409: already answered).
QCoro::Task<void> postAnswer(QString channelHex, QByteArray answer, QUrl base, QNetworkAccessManager *session);
// The answer once there is one; none while the relay answers 404.
QCoro::Task<std::optional<QByteArray>> fetchAnswer(QString channelHex, QUrl base, QNetworkAccessManager *session);

} // namespace LinkPairing
