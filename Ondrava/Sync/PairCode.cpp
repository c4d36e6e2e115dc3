#include "PairCode.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "CryptoLabels.h"
#include "RelayClient.h"
#include "SealedBox.h"
#include "SyncEngine.h"
#include "TextCut.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qint64 kMaxPairBody = 4096;
constexpr int kTypedLength = 8;

LinkSendResult sendResult(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        if (relay.kind() == RelayError::Kind::http && relay.status() == 409)
            return {LinkSendResult::expired, {}};
        if (relay.kind() == RelayError::Kind::http && relay.status() == 429)
            return {LinkSendResult::used, {}};
    } catch (...) {
    }
    return LinkSendResult::failure(SyncEngine::errorMessage(error));
}

QUrl slot(const QUrl &base, const QString &code, const QString &suffix)
{
    return LinkPairing::channelAddress(base, QStringLiteral("v1/pair/%1/%2").arg(PairCode::channelHex(code), suffix));
}

QCoro::Task<void> put(QNetworkAccessManager *session, QUrl url, QByteArray body)
{
    const auto reply = co_await LinkPairing::exchange(session, url, body, kMaxPairBody);
    if (reply.status < 200 || reply.status > 299)
        throw RelayError::http(reply.status);
}

QCoro::Task<std::optional<QByteArray>> get(QNetworkAccessManager *session, QUrl url)
{
    const auto reply = co_await LinkPairing::exchange(session, url, std::nullopt, kMaxPairBody);
    if (reply.status == 404)
        co_return std::nullopt;
    if (reply.status != 200)
        throw RelayError::http(reply.status);
    co_return reply.body;
}

// Both sides tie the run to its channel and to this use, so a share from one run or one kind of
// pairing means nothing in another.
QByteArray channelIdentity()
{
    return QByteArray(CryptoLabels::pairRun);
}

// {"v":2,"Y":<share>} from the inviter; {"v":2,"Y":<share>,"r":<sealed request>} from the joiner.
QByteArray shareText(const QByteArray &share, const std::optional<QByteArray> &sealedRequest)
{
    QJsonObject object{{QStringLiteral("v"), 2}, {QStringLiteral("Y"), Base64Url::encode(share)}};
    if (sealedRequest)
        object.insert(QStringLiteral("r"), Base64Url::encode(*sealedRequest));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct ShareMessage
{
    QByteArray share;
    std::optional<QByteArray> sealedRequest;
};

std::optional<ShareMessage> readShare(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("v")).toDouble() != 2.0 || !object.value(QStringLiteral("Y")).isString())
        return std::nullopt;
    const auto share = Base64Url::decode(object.value(QStringLiteral("Y")).toString());
    if (!share || share->size() != Cpace::shareSize)
        return std::nullopt;
    ShareMessage out{*share, std::nullopt};
    if (object.value(QStringLiteral("r")).isString())
        out.sealedRequest = Base64Url::decode(object.value(QStringLiteral("r")).toString());
    return out;
}

QByteArray requestText(const JoinOffer &offer, const QString &kind, const QByteArray &answerChannel)
{
    QJsonObject object{{QStringLiteral("v"), 2},
                       {QStringLiteral("n"), offer.name},
                       {QStringLiteral("pl"), offer.platform},
                       {QStringLiteral("d"), offer.device},
                       {QStringLiteral("s"), Base64Url::encode(offer.signingKey)},
                       {QStringLiteral("c"), QString::fromLatin1(answerChannel.toHex())}};
    if (!kind.isEmpty())
        object.insert(QStringLiteral("k"), kind);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

PairAsk readRequest(const QString &code, const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw PairCode::Failure(PairCode::Failure::Kind::badRequest);
    const QJsonObject object = document.object();
    const auto signingKey = Base64Url::decode(object.value(QStringLiteral("s")).toString());
    const QString channel = object.value(QStringLiteral("c")).toString();
    const QString device = object.value(QStringLiteral("d")).toString();
    if (object.value(QStringLiteral("v")).toDouble() != 2.0 || !signingKey || signingKey->size() != 32
        || channel.size() != 32 || !dataFromHex(channel) || channel != channel.toLower() || device.isEmpty()
        || device.size() > 64)
        throw PairCode::Failure(PairCode::Failure::Kind::badRequest);
    PairAsk ask;
    ask.code = code;
    ask.name = object.value(QStringLiteral("n")).toString();
    ask.platform = object.value(QStringLiteral("pl")).toString();
    ask.device = device;
    ask.signingKey = *signingKey;
    ask.answerChannel = *dataFromHex(channel);
    const QJsonValue kind = object.value(QStringLiteral("k"));
    if (kind.isString())
        ask.kind = kind.toString();
    return ask;
}

// The shared session key of a run; none when the peer's share is no group element.
std::optional<QByteArray> sessionKey(const QString &code, const Cpace::Party &own, const QByteArray &peerShare,
                                     bool ownSpokeFirst)
{
    const auto k = Cpace::secret(own.scalar, peerShare);
    if (!k)
        return std::nullopt;
    const QByteArray sid = PairCode::channel(code);
    return ownSpokeFirst ? Cpace::sessionKey(sid, *k, own.share, {}, peerShare, {})
                         : Cpace::sessionKey(sid, *k, peerShare, {}, own.share, {});
}

} // namespace

QString PairAsk::displayName() const
{
    QString trimmed = name;
    while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return QCoreApplication::translate("PairCode", "新设备");
    return leadingCharacters(trimmed, 40);
}

namespace PairCode {

QString alphabet()
{
    return QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
}

QString make()
{
    const QString letters = alphabet();
    QString code;
    for (const char byte : randomBytes(kTypedLength))
        code += letters.at(uchar(byte) & 0x1f);
    return code;
}

std::optional<QString> normalize(const QString &typed)
{
    QString out;
    for (QChar ch : typed.toUpper()) {
        if (ch.isSpace() || ch == u'-')
            continue;
        if (ch == u'O')
            ch = u'0';
        else if (ch == u'I' || ch == u'L')
            ch = u'1';
        out += ch;
    }
    if (out.size() != kTypedLength)
        return std::nullopt;
    const QString letters = alphabet();
    for (const QChar ch : std::as_const(out))
        if (!letters.contains(ch))
            return std::nullopt;
    return out;
}

QString display(const QString &code)
{
    return code.left(4) + u'-' + code.mid(4);
}

QByteArray channel(const QString &code)
{
    // A typed code's first half is public: it only says where to meet. A QR secret is strong
    // enough to name its channel too.
    const QByteArray named = code.size() == kTypedLength ? code.left(kTypedLength / 2).toUtf8() : code.toUtf8();
    return AssetCrypto::hkdfSha256(named, QByteArray(CryptoLabels::pairSalt), QByteArray(CryptoLabels::pairChannel), 16);
}

QString channelHex(const QString &code)
{
    return AssetCrypto::hexString(channel(code));
}

QByteArray password(const QString &code)
{
    return code.size() == kTypedLength ? code.mid(kTypedLength / 2).toUtf8() : code.toUtf8();
}

RunKeys runKeys(const QByteArray &key)
{
    const QByteArray salt(CryptoLabels::pairSalt);
    const QByteArray digits = AssetCrypto::hkdfSha256(key, salt, QByteArray(CryptoLabels::pairCheck), 4);
    const auto byte = [&](int i) { return quint32(quint8(digits[i])); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return {AssetCrypto::hkdfSha256(key, salt, QByteArray(CryptoLabels::pairRequest), 32),
            AssetCrypto::hkdfSha256(key, salt, QByteArray(CryptoLabels::pairAnswer), 32),
            QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'))};
}

std::optional<Host> host(const QString &code)
{
    auto party = Cpace::start(password(code), channelIdentity(), channel(code));
    if (!party)
        return std::nullopt;
    return Host{code, std::make_shared<Cpace::Party>(std::move(*party))};
}

QCoro::Task<LinkSendResult> offer(Host host, QUrl base, QNetworkAccessManager *session)
{
    try {
        co_await put(session, slot(base, host.code, QStringLiteral("req")), shareText(host.party->share, std::nullopt));
    } catch (...) {
        co_return sendResult(std::current_exception());
    }
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<std::optional<PairAsk>> fetchAsk(Host host, QUrl base, QNetworkAccessManager *session)
{
    const auto body = co_await get(session, slot(base, host.code, QStringLiteral("ans")));
    if (!body)
        co_return std::nullopt;
    const auto message = readShare(*body);
    if (!message || !message->sealedRequest)
        throw Failure(Failure::Kind::badRequest);
    const auto key = sessionKey(host.code, *host.party, message->share, true);
    if (!key)
        throw Failure(Failure::Kind::wrongCode);
    const RunKeys keys = runKeys(*key);
    // Only a joiner that knew the code seals a request that opens here.
    const auto plain = SealedBox::open(keys.request, *message->sealedRequest);
    if (!plain)
        throw Failure(Failure::Kind::wrongCode);
    PairAsk ask = readRequest(host.code, *plain);
    ask.check = keys.check;
    ask.answerKey = keys.answer;
    co_return ask;
}

QCoro::Task<Asked> ask(JoinOffer offer, QString code, QString kind, QUrl base, QNetworkAccessManager *session)
{
    Asked out;
    try {
        const auto body = co_await get(session, slot(base, code, QStringLiteral("req")));
        const auto message = body ? readShare(*body) : std::nullopt;
        if (!message) {
            out.notShown = true;
            out.result = LinkSendResult::failure(
                QCoreApplication::translate("PairCode", "找不到这个配对码：请核对家人手机上显示的码（它每 5 分钟换一次），或者先把家人那台设备更新到最新版本。"));
            co_return out;
        }
        auto own = Cpace::start(password(code), channelIdentity(), channel(code));
        const auto key = own ? sessionKey(code, *own, message->share, false) : std::nullopt;
        if (!key) {
            out.result = LinkSendResult::failure(
                QCoreApplication::translate("PairCode", "家人那台设备发来的配对数据不对，请让他换一个配对码。"));
            co_return out;
        }
        const RunKeys keys = runKeys(*key);
        const QByteArray answerChannel = randomBytes(16);
        const auto sealed = SealedBox::seal(keys.request, requestText(offer, kind, answerChannel));
        if (!sealed)
            throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
        co_await put(session, slot(base, code, QStringLiteral("ans")), shareText(own->share, *sealed));
        out.result = {LinkSendResult::sent, {}};
        out.join = PairJoin{keys.check, answerChannel, keys.answer};
    } catch (...) {
        out.result = sendResult(std::current_exception());
    }
    co_return out;
}

QCoro::Task<std::optional<LinkSendResult>> answer(PairAsk request, QString acceptedKind, LinkPairing::Admission admission,
                                                  QUrl base, QNetworkAccessManager *session)
{
    if (request.kind != acceptedKind)
        co_return std::nullopt;
    try {
        const auto sealed = SealedBox::seal(request.answerKey, LinkPairing::encodeAdmission(admission));
        if (!sealed)
            throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
        co_await LinkPairing::send(LinkPairing::channelName(request.answerChannel), *sealed, base, session);
    } catch (...) {
        co_return sendResult(std::current_exception());
    }
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<std::optional<LinkPairing::Admission>> fetchAnswer(PairJoin join, QUrl base, QNetworkAccessManager *session)
{
    const auto body = co_await LinkPairing::fetchAnswer(LinkPairing::channelName(join.answerChannel), base, session);
    if (!body)
        co_return std::nullopt;
    const auto plain = SealedBox::open(join.answerKey, *body);
    const auto admission = plain ? LinkPairing::decodeAdmission(*plain) : std::nullopt;
    if (!admission)
        throw Failure(Failure::Kind::wrongCode);
    co_return admission;
}

} // namespace PairCode
