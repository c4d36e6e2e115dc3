#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

// Who let a device into a circle: a device of it, by its id and signing key.
struct DeviceAnchor
{
    QString device;
    QByteArray signingKey; // 32 bytes
    friend bool operator==(const DeviceAnchor &, const DeviceAnchor &) = default;
};

// What a new device shows as its QR code ("ondrava://link?v=2&c=…&p=…&t=…&s=…&d=…&n=…"): the
// link channel (also the HKDF salt), its one-time X25519 public key, when it made it, the
// device's signing key and id (the device that lets it in pins them: the QR code is the one
// channel no server stands in), and its name.
struct LinkRequest
{
    QByteArray channel; // 16 bytes
    QByteArray peerKey; // 32 bytes
    QString deviceName; // empty when none was given
    std::optional<QDateTime> issuedAt;
    QByteArray signingKey; // 32 bytes
    QString device;
    // A link of version 1, from a device before devices signed: it is read only to say that
    // device must be updated.
    bool outdated = false;

    // None for anything but a well-formed device link of version 2, or one of version 1.
    static std::optional<LinkRequest> parse(const QString &text);
};

// A device waiting for a sealed secret: its one-time key and channel.
struct LinkOffer
{
    QByteArray privateKey;
    QByteArray publicKey;
    QByteArray channel;
    QString deviceName;
    QDateTime createdAt;

    static LinkOffer make(const QString &deviceName, const QDateTime &now);
};

// The outcome of storing a sealed answer on the relay; `message` is shown for `failed`.
struct LinkSendResult
{
    enum Kind { failed, sent, expired, used };
    Kind kind = failed;
    QString message;

    static LinkSendResult failure(QString message) { return {failed, std::move(message)}; }
    friend bool operator==(const LinkSendResult &, const LinkSendResult &) = default;
};

// Handing a circle secret to a new device through the relay's link channel, sealed in a key
// box only the holder of the link's private key opens.
namespace LinkPairing {

// What the device that lets another in hands it: the circle's secret and who it is, so the
// newcomer knows whose word to take for the rest.
struct Admission
{
    QByteArray secret; // 32 bytes
    DeviceAnchor admitter;
    friend bool operator==(const Admission &, const Admission &) = default;
};
// The secret, the signing key, then the device id (1 to 64 bytes of UTF-8).
QByteArray encodeAdmission(const Admission &admission);
std::optional<Admission> decodeAdmission(const QByteArray &bytes);

inline constexpr qint64 maxAgeSeconds = 420;
// A link from further ahead than this is taken for a wrong clock, not a fresh link.
inline constexpr qint64 maxFutureSeconds = 60;

// The box key: HKDF-SHA256 over the shared secret with this salt and label. Throws
// SealedKeyBox::Failure(badKey) for an all-zero shared secret.
QByteArray deriveKey(const QByteArray &shared, const QByteArray &salt, const QByteArray &label);

bool isExpired(const std::optional<QDateTime> &issuedAt, const QDateTime &now);
// The answer to a device link: 0x02, a one-time X25519 key, and the admission sealed under the
// key it agrees with the link's (HKDF-SHA256, salt the channel, the link label). Throws
// SealedKeyBox::Failure(badKey) for an unusable key.
QByteArray sealAnswer(const Admission &admission, const LinkRequest &request);
// The admission of an answer to an offer made with `privateKey`, or none.
std::optional<Admission> openAnswer(const QByteArray &answer, const QByteArray &privateKey, const QByteArray &channel);

QString channelName(const QByteArray &channel);

// One request to a channel of the relay, without authorisation and without following
// redirects; a body over `maxBody` bytes throws RelayError::badResponse, as does a reply that
// is no HTTP reply. Network errors are thrown as RelayError.
struct Reply
{
    int status = 0;
    QByteArray body;
};
QCoro::Task<Reply> exchange(QNetworkAccessManager *session, QUrl url, std::optional<QByteArray> body, qint64 maxBody);
QUrl channelAddress(const QUrl &base, const QString &path);
// PUT at "v1/link/<channel>" without authorisation; throws RelayError (409: already answered).
QCoro::Task<void> send(QString channelHex, QByteArray body, QUrl base, QNetworkAccessManager *session);
// The answer once there is one; none while the relay answers 404.
QCoro::Task<std::optional<QByteArray>> fetchAnswer(QString channelHex, QUrl base, QNetworkAccessManager *session);

} // namespace LinkPairing
