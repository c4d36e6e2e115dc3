#include "PairCode.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "RelayClient.h"
#include "SealedKeyBox.h"
#include "SyncEngine.h"
#include "TextCut.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qint64 kMaxPairBody = 4096;

// A JSON string literal with "/" left as it is.
QByteArray jsonString(const QString &text)
{
    QByteArray out = "\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u == '"')
            out += "\\\"";
        else if (u == '\\')
            out += "\\\\";
        else if (u == '\n')
            out += "\\n";
        else if (u == '\r')
            out += "\\r";
        else if (u == '\t')
            out += "\\t";
        else if (u < 0x20)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1();
        else if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else
            out += QString(ch).toUtf8();
    }
    return out + "\"";
}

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

QCoro::Task<void> put(QNetworkAccessManager *session, QUrl base, QString channelHex, QString suffix, QByteArray body)
{
    const auto reply = co_await LinkPairing::exchange(
        session, LinkPairing::channelAddress(base, QStringLiteral("v1/pair/%1/%2").arg(channelHex, suffix)), body,
        kMaxPairBody);
    if (reply.status < 200 || reply.status > 299)
        throw RelayError::http(reply.status);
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
    for (const char byte : randomBytes(8))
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
    if (out.size() != 8)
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

QByteArray derive(const QString &code, const QByteArray &label, int length)
{
    return AssetCrypto::hkdfSha256(code.toUtf8(), QByteArray(CryptoLabels::pairSalt), label, length);
}

QByteArray channel(const QString &code)
{
    return derive(code, CryptoLabels::pairChannel, 16);
}

QString channelHex(const QString &code)
{
    return AssetCrypto::hexString(channel(code));
}

QString sas(const QByteArray &publicKey)
{
    return CryptoLabels::pairCode(publicKey);
}

QByteArray requestText(const JoinOffer &offer, const QString &kind)
{
    QByteArray out = "{\"v\":1,\"p\":" + jsonString(SealedKeyBox::toText(offer.link.publicKey));
    out += ",\"n\":" + jsonString(offer.link.deviceName);
    out += ",\"pl\":" + jsonString(offer.platform);
    if (!kind.isEmpty())
        out += ",\"k\":" + jsonString(kind);
    return out + "}";
}

PairAsk readRequest(const QString &code, const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Failure();
    const QJsonObject object = document.object();
    const QJsonValue v = object.value(QStringLiteral("v"));
    if (!v.isDouble() || v.toDouble() != 1.0)
        throw Failure();
    const QJsonValue p = object.value(QStringLiteral("p"));
    if (!p.isString())
        throw Failure();
    const auto key = SealedKeyBox::fromText(p.toString());
    if (!key || key->size() != 32)
        throw Failure();
    PairAsk ask;
    ask.code = code;
    ask.epk = *key;
    ask.name = object.value(QStringLiteral("n")).toString();
    ask.platform = object.value(QStringLiteral("pl")).toString();
    const QJsonValue k = object.value(QStringLiteral("k"));
    if (k.isString())
        ask.kind = k.toString();
    return ask;
}

QCoro::Task<LinkSendResult> ask(JoinOffer offer, QString code, QString kind, QUrl base, QNetworkAccessManager *session)
{
    try {
        const QByteArray sealed = sealEnvelope(requestText(offer, kind), derive(code, CryptoLabels::pairRequest, 32));
        co_await put(session, base, channelHex(code), QStringLiteral("req"), sealed);
    } catch (...) {
        co_return sendResult(std::current_exception());
    }
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<std::optional<QByteArray>> fetch(QString channelHex, QString suffix, QUrl base,
                                             QNetworkAccessManager *session)
{
    const auto reply = co_await LinkPairing::exchange(
        session, LinkPairing::channelAddress(base, QStringLiteral("v1/pair/%1/%2").arg(channelHex, suffix)),
        std::nullopt, kMaxPairBody);
    if (reply.status == 404)
        co_return std::nullopt;
    if (reply.status != 200)
        throw RelayError::http(reply.status);
    co_return reply.body;
}

PairAsk openOffer(const QString &code, const QByteArray &sealed)
{
    return readRequest(code, openEnvelope(sealed, derive(code, CryptoLabels::pairRequest, 32)));
}

QCoro::Task<std::optional<LinkSendResult>> answer(PairAsk request, QString acceptedKind, QByteArray label,
                                                  QByteArray secret, QUrl base, QNetworkAccessManager *session)
{
    if (request.kind != acceptedKind)
        co_return std::nullopt;
    try {
        const QByteArray box = SealedKeyBox::seal(secret, request.epk, channel(request.code), label);
        co_await put(session, base, channelHex(request.code), QStringLiteral("ans"), box);
    } catch (const SealedKeyBox::Failure &) {
        co_return LinkSendResult::failure(QCoreApplication::translate("PairCode", "对方设备的公钥无效"));
    } catch (...) {
        co_return sendResult(std::current_exception());
    }
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<std::optional<SyncKeys>> fetchAnswer(QStringList codes, QByteArray privateKey, QByteArray label, QUrl base,
                                                 QNetworkAccessManager *session)
{
    for (const auto &code : std::as_const(codes)) {
        const auto body = co_await fetch(channelHex(code), QStringLiteral("ans"), base, session);
        if (!body)
            continue;
        co_return SyncKeys::fromSecret(SealedKeyBox::open(*body, privateKey, channel(code), label));
    }
    co_return std::nullopt;
}

} // namespace PairCode
