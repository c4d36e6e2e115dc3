/*
 * Reads a pairing link, seals an admission to the key it carries, and moves the sealed answer
 * through a relay channel. Both ends reach the same key from an X25519 agreement, with the channel
 * bytes as salt and a shared label. The answer is put and fetched under the channel's hex name.
 * Parsing does not judge a link's age; that is a separate call to isExpired with the caller's
 * time.
 */
#include "LinkPairing.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "RelayClient.h"
#include "SealedBox.h"
#include "SealedKeyBox.h"
#include "SyncKeys.h"
#include "TextCut.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <memory>

namespace {

constexpr qint64 kMaxAnswerBody = 1024;

// Empty text passes, so the caller has to check the length as well.
bool isLowerHex(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// strtod-style reading without leading blanks; none for text that is not wholly a finite number.
std::optional<double> pairingSeconds(const QString &text)
{
    if (text.isEmpty() || text.at(0).isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// One bad field refuses the whole link. A version 1 link returns early with outdated set and
// without signing key or device, so test outdated before using either.
std::optional<LinkRequest> LinkRequest::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 4096)
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("ondrava") || url.host() != QLatin1String("link"))
        return std::nullopt;
    // The host compares as written: QUrl folds it, so look at the text too.
    if (!trimmed.startsWith(QLatin1String("ondrava://link")))
        return std::nullopt;
    const QUrlQuery query(url);
    auto first = [&](const QString &name) -> std::optional<QString> {
        // With a repeated name the first value wins: "v=2&v=1" reads as version 2.
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            if (item.first == name)
                return item.second;
        return std::nullopt;
    };
    const auto version = first(QStringLiteral("v"));
    if (version != QStringLiteral("1") && version != QStringLiteral("2"))
        return std::nullopt;
    const QString c = first(QStringLiteral("c")).value_or(QString());
    // 32 hex digits give the 16 bytes that LinkOffer::make draws. Upper case is refused, so a
    // channel has one spelling.
    if (c.size() != 32 || !isLowerHex(c))
        return std::nullopt;
    const auto channel = QByteArray::fromHex(c.toLatin1());
    const auto p = first(QStringLiteral("p"));
    if (!p)
        return std::nullopt;
    const auto key = SealedKeyBox::fromText(*p);
    if (!key || key->size() != 32)
        return std::nullopt;
    LinkRequest out;
    out.channel = channel;
    out.peerKey = *key;
    // Shown to the owner as it is: no control characters, at most 40 characters.
    QString name;
    // Filtered before the cut, so dropped characters do not count towards the 40. Format
    // characters go too, as some of them reorder the text around them.
    for (const QChar ch : first(QStringLiteral("n")).value_or(QString()))
        if (ch.category() != QChar::Other_Control && ch.category() != QChar::Other_Format)
            name += ch;
    out.deviceName = leadingCharacters(name, 40);
    // A link without its time would never grow old: whoever saw it once could use it for ever.
    const auto t = first(QStringLiteral("t"));
    const auto seconds = t ? pairingSeconds(*t) : std::nullopt;
    // Seconds may have a fraction: 1700000000.5 becomes 1700000000500 ms.
    const double ms = seconds ? *seconds * 1000.0 : 0.0;
    // Beyond what a date holds is no time at all.
    if (!seconds || !(std::abs(ms) < 8.64e15))
        return std::nullopt;
    out.issuedAt = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
    if (version == QStringLiteral("1")) {
        out.outdated = true;
        return out;
    }
    const auto signingKey = SealedKeyBox::fromText(first(QStringLiteral("s")).value_or(QString()));
    const QString device = first(QStringLiteral("d")).value_or(QString());
    static const QRegularExpression deviceId(QStringLiteral("^[0-9A-Za-z._-]{1,64}$"));
    if (!signingKey || signingKey->size() != 32 || !deviceId.match(device).hasMatch())
        return std::nullopt;
    out.signingKey = *signingKey;
    out.device = device;
    return out;
}

// Each offer gets its own key pair and channel. The private key must be kept until the answer
// arrives, since openAnswer needs it together with the same channel.
LinkOffer LinkOffer::make(const QString &deviceName, const QDateTime &now)
{
    const auto pair = AssetCrypto::x25519KeyPair();
    return LinkOffer{pair.privateKey, pair.publicKey, AssetCrypto::randomBytes(16), deviceName, now};
}

namespace LinkPairing {

QByteArray deriveKey(const QByteArray &shared, const QByteArray &salt, const QByteArray &label)
{
    return SealedKeyBox::deriveKey(shared, salt, label);
}

bool isExpired(const std::optional<QDateTime> &issuedAt, const QDateTime &now)
{
    if (!issuedAt)
        return true;
    // Positive for a link made in the past. One stamped 5 s ahead gives -5, which passes while
    // maxFutureSeconds is at least 5, so slightly differing clocks still pair.
    const qint64 age = issuedAt->secsTo(now);
    return age > maxAgeSeconds || age < -maxFutureSeconds;
}

// The answer is one version byte of value 2, the 32-byte one-time public key, then the sealed
// admission. The one-time private key is not returned; the receiver repeats the agreement from the
// public half.
QByteArray sealAnswer(const Admission &admission, const LinkRequest &request)
{
    const auto oneTime = AssetCrypto::x25519KeyPair();
    const auto shared = AssetCrypto::x25519(oneTime.privateKey, request.peerKey);
    if (!shared)
        throw SealedKeyBox::Failure(SealedKeyBox::Failure::Kind::badKey);
    const QByteArray key = deriveKey(*shared, request.channel, QByteArray(CryptoLabels::linkAnswer));
    const auto sealed = SealedBox::seal(key, encodeAdmission(admission));
    if (!sealed)
        throw SealedKeyBox::Failure(SealedKeyBox::Failure::Kind::badKey);
    return QByteArray(1, char(2)) + oneTime.publicKey + *sealed;
}

// Wrong version, short input, a failed agreement and a failed opening all give none, so the caller
// cannot tell them apart. The channel must equal the one in the link, or the derived key differs.
std::optional<Admission> openAnswer(const QByteArray &answer, const QByteArray &privateKey, const QByteArray &channel)
{
    if (answer.size() < 1 + 32 || answer.at(0) != 2)
        return std::nullopt;
    const auto shared = AssetCrypto::x25519(privateKey, answer.mid(1, 32));
    if (!shared)
        return std::nullopt;
    try {
        const QByteArray key = deriveKey(*shared, channel, QByteArray(CryptoLabels::linkAnswer));
        const auto plain = SealedBox::open(key, answer.mid(33));
        return plain ? decodeAdmission(*plain) : std::nullopt;
    } catch (const SealedKeyBox::Failure &) {
        return std::nullopt;
    }
}

QByteArray encodeAdmission(const Admission &admission)
{
    // No lengths are written: the secret and the signing key must be 32 bytes each, and the device
    // id takes whatever follows.
    return admission.secret + admission.admitter.signingKey + admission.admitter.device.toUtf8();
}

std::optional<Admission> decodeAdmission(const QByteArray &bytes)
{
    // Two 32-byte fields plus an id of 1 to 64 bytes: a 10-byte id makes 74 bytes in all.
    if (bytes.size() <= 64 || bytes.size() > 128)
        return std::nullopt;
    const QString device = QString::fromUtf8(bytes.mid(64));
    // Invalid UTF-8 decodes to replacement characters, so encoding it again gives other bytes and
    // the admission is refused.
    if (device.isEmpty() || device.toUtf8() != bytes.mid(64))
        return std::nullopt;
    return Admission{bytes.left(32), DeviceAnchor{device, bytes.mid(32, 32)}};
}

QString channelName(const QByteArray &channel)
{
    return AssetCrypto::hexString(channel);
}

QUrl channelAddress(const QUrl &base, const QString &path)
{
    QUrl out = base;
    // The base may have a path of its own: "/relay" and "v1/link/ab" join as "/relay/v1/link/ab".
    QString prefix = out.path();
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    out.setPath(prefix + path);
    return out;
}

// Arguments are taken by value because the coroutine outlives the call expression; the session is
// a plain pointer and must outlast the request. A body makes it a PUT, none a GET.
QCoro::Task<Reply> exchange(QNetworkAccessManager *session, QUrl url, std::optional<QByteArray> body, qint64 maxBody)
{
    QNetworkRequest request(url);
    // A redirect is not followed; its 3xx status comes back, and both callers throw on it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30000);
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // The deleter also runs when an exception leaves the coroutine, and deleteLater lets the reply
    // finish its signal handling first.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        body ? session->put(request, *body) : session->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Status comes before error(), because Qt also reports an error for replies such as 404, which
    // fetchAnswer has to see as a status.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw RelayError::network(reply->error(), reply->errorString());
        throw RelayError::badResponse();
    }
    // One byte above the limit is enough to notice an oversized body: with 1024 allowed, reading
    // 1025 bytes means refusal.
    Reply out{status.toInt(), reply->read(maxBody + 1)};
    if (out.body.size() > maxBody)
        throw RelayError::badResponse();
    co_return out;
}

QCoro::Task<void> send(QString channelHex, QByteArray body, QUrl base, QNetworkAccessManager *session)
{
    const Reply reply = co_await exchange(session, channelAddress(base, QStringLiteral("v1/link/") + channelHex), body,
                                          kMaxAnswerBody);
    if (reply.status < 200 || reply.status > 299)
        throw RelayError::http(reply.status);
}

QCoro::Task<std::optional<QByteArray>> fetchAnswer(QString channelHex, QUrl base, QNetworkAccessManager *session)
{
    const Reply reply = co_await exchange(
        session, channelAddress(base, QStringLiteral("v1/link/") + channelHex), std::nullopt, kMaxAnswerBody);
    // No answer on the channel is a normal result, not an error, so the caller can ask again.
    if (reply.status == 404)
        co_return std::nullopt;
    if (reply.status != 200)
        throw RelayError::http(reply.status);
    co_return reply.body;
}

} // namespace LinkPairing
