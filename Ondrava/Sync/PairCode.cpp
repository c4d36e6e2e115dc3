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
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <sodium.h>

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

constexpr int kVersion = 3;
// Argon2id's cost for a typed code's channels: the inviter pays it once per code, the joiner
// once per code typed.
constexpr qint64 kChannelOps = 2;
constexpr qint64 kChannelMemory = 64LL * 1024 * 1024;

// {"v":3,<name>:<bytes>}: "c" the inviter's commitment, "Y" a share, "r" the sealed request.
QByteArray message(const char *name, const QByteArray &bytes)
{
    const QJsonObject object{{QStringLiteral("v"), kVersion}, {QString::fromLatin1(name), Base64Url::encode(bytes)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The one field of a message of this version; none for anything else.
std::optional<QByteArray> field(const QByteArray &text, const char *name)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue value = object.value(QString::fromLatin1(name));
    if (object.value(QStringLiteral("v")).toDouble() != double(kVersion) || !value.isString())
        return std::nullopt;
    return Base64Url::decode(value.toString());
}

std::optional<QByteArray> shareIn(const QByteArray &text)
{
    const auto share = field(text, "Y");
    return share && share->size() == Cpace::shareSize ? share : std::nullopt;
}

QUrl slotOf(const QUrl &base, const QByteArray &channel, const char *suffix)
{
    return LinkPairing::channelAddress(
        base, QStringLiteral("v1/pair/%1/%2").arg(AssetCrypto::hexString(channel), QString::fromLatin1(suffix)));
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
    if (!offer.person.isEmpty())
        object.insert(QStringLiteral("p"), offer.person);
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
    ask.person = object.value(QStringLiteral("p")).toString();
    return ask;
}

// The run's session key, the inviter's share first; none when the peer's share is no group
// element.
std::optional<SecureBytes> sessionKey(const QByteArray &sid, const Cpace::Party &own, const QByteArray &peerShare,
                                      bool ownIsInviter)
{
    const auto k = Cpace::secret(own.scalar, peerShare);
    if (!k)
        return std::nullopt;
    return ownIsInviter ? Cpace::sessionKey(sid, *k, own.share, {}, peerShare, {})
                        : Cpace::sessionKey(sid, *k, peerShare, {}, own.share, {});
}

// A key of the run as the sealing box takes it, wiped when the scope ends.
struct PlainKey
{
    explicit PlainKey(const SecureBytes &key) : bytes(key.toByteArray()) {}
    ~PlainKey() { SecureBytes::wipe(bytes); }
    PlainKey(const PlainKey &) = delete;
    PlainKey &operator=(const PlainKey &) = delete;
    QByteArray bytes;
};

} // namespace

namespace {

// Trimmed of spaces and tabs and cut to 40 characters.
QString shownName(QString trimmed)
{
    while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
        trimmed.chop(1);
    return leadingCharacters(trimmed, 40);
}

} // namespace

QString PairAsk::askerName() const
{
    const QString shown = shownName(person);
    return shown.isEmpty() ? displayName() : shown;
}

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

struct HostRun
{
    std::optional<Channels> channels;
    std::optional<Cpace::Party> party;
    // The joiner's share, as first read: the one this side showed its own for.
    std::optional<QByteArray> peerShare;
    bool shown = false;
};

struct JoinRun
{
    JoinOffer offer;
    QString code;
    QString kind;
    Channels channels;
    Cpace::Party party;
    QByteArray commitment;
    // Where the answer is to come: chosen once, so a request sent again names the same.
    QByteArray answerChannel;
};

} // namespace PairCode

namespace {

// The channels of a host's code, derived once for all its polls.
QCoro::Task<void> deriveHostChannels(PairCode::Host host)
{
    auto deriving = PairCode::deriveChannels(host.code);
    PairCode::Channels derived = co_await deriving;
    if (!host.run->channels)
        host.run->channels = derived;
}

} // namespace

namespace PairCode {

Channels channels(const QString &code)
{
    QByteArray both;
    if (code.size() == kTypedLength) {
        // The relay sees the channels: a typed code gives itself away from them only at the
        // cost of Argon2id over every code there is.
        const QByteArray salt = AssetCrypto::sha256(QByteArray(CryptoLabels::pairChannelSalt)).left(AssetCrypto::saltSize);
        const auto key = AssetCrypto::deriveVaultKey(code, salt, kChannelOps, kChannelMemory);
        // Out of memory: channels nobody else derives, so the code is not found.
        both = key ? key->toByteArray() : randomBytes(32);
    } else {
        // A QR secret is strong enough to name its channels as it is.
        both = AssetCrypto::hkdfSha256(code.toUtf8(), QByteArray(CryptoLabels::pairSalt),
                                       QByteArray(CryptoLabels::pairChannel), 32);
    }
    return Channels{both.left(16), both.mid(16, 16)};
}

QCoro::Task<Channels> deriveChannels(QString code)
{
    QFuture<Channels> future = QtConcurrent::run([code] { return channels(code); });
    Channels result = co_await future;
    co_return result;
}

QByteArray channel(const QString &code)
{
    return channels(code).first;
}

QString channelHex(const QString &code)
{
    return AssetCrypto::hexString(channel(code));
}

QByteArray password(const QString &code)
{
    return code.toUtf8();
}

QByteArray commitment(const QByteArray &channel, const QByteArray &share)
{
    return AssetCrypto::sha256(QByteArray(CryptoLabels::pairCommit) + channel + share);
}

RunKeys runKeys(const SecureBytes &key)
{
    const QByteArray salt(CryptoLabels::pairSalt);
    PlainKey plain(key);
    const QByteArray digits = AssetCrypto::hkdfSha256(plain.bytes, salt, QByteArray(CryptoLabels::pairCheck), 4);
    const auto byte = [&](int i) { return quint32(quint8(digits[i])); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    const auto derived = [&](const char *label) {
        QByteArray out = AssetCrypto::hkdfSha256(plain.bytes, salt, QByteArray(label), 32);
        SecureBytes kept = SecureBytes::copyOf(out);
        SecureBytes::wipe(out);
        return kept;
    };
    return {derived(CryptoLabels::pairRequest), derived(CryptoLabels::pairAnswer),
            QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'))};
}

std::optional<Host> host(const QString &code)
{
    if (sodium_init() < 0)
        return std::nullopt;
    return Host{code, std::make_shared<HostRun>()};
}

QCoro::Task<LinkSendResult> offer(Host host, QUrl base, QNetworkAccessManager *session)
{
    try {
        if (!host.run->channels) {
            auto deriving = deriveHostChannels(host);
            co_await deriving;
        }
        const Channels channels = *host.run->channels;
        if (!host.run->party) {
            auto party = Cpace::start(password(host.code), channelIdentity(), channels.first);
            if (!party)
                throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
            host.run->party.emplace(std::move(*party));
        }
        const QByteArray committed = message("c", commitment(channels.first, host.run->party->share));
        auto committing = put(session, slotOf(base, channels.first, "req"), committed);
        co_await committing;
    } catch (...) {
        co_return sendResult(std::current_exception());
    }
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<std::optional<PairAsk>> fetchAsk(Host host, QUrl base, QNetworkAccessManager *session)
{
    if (!host.run->channels) {
        auto deriving = deriveHostChannels(host);
        co_await deriving;
    }
    const Channels channels = *host.run->channels;
    HostRun &run = *host.run;
    // Nothing was committed to: nothing can have been answered.
    if (!run.party)
        co_return std::nullopt;
    if (!run.peerShare) {
        auto answerRead = get(session, slotOf(base, channels.first, "ans"));
        const auto body = co_await answerRead;
        if (!body)
            co_return std::nullopt;
        const auto share = shareIn(*body);
        if (!share)
            throw Failure(Failure::Kind::badRequest);
        if (!run.peerShare)
            run.peerShare = *share;
    }
    if (!run.shown) {
        const QByteArray shown = message("Y", run.party->share);
        try {
            auto showing = put(session, slotOf(base, channels.second, "req"), shown);
            co_await showing;
        } catch (const RelayError &error) {
            // Shown by an earlier poll whose answer was lost.
            if (error.kind() != RelayError::Kind::http || error.status() != 409)
                throw;
        }
        run.shown = true;
    }
    auto requestRead = get(session, slotOf(base, channels.second, "ans"));
    const auto body = co_await requestRead;
    if (!body)
        co_return std::nullopt;
    const auto sealedRequest = field(*body, "r");
    if (!sealedRequest)
        throw Failure(Failure::Kind::badRequest);
    const auto key = sessionKey(channels.first, *run.party, *run.peerShare, true);
    if (!key)
        throw Failure(Failure::Kind::wrongCode);
    const RunKeys keys = runKeys(*key);
    // Only a joiner that knew the code seals a request that opens here.
    const auto plain = [&] {
        PlainKey request(keys.request);
        return SealedBox::open(request.bytes, *sealedRequest);
    }();
    if (!plain)
        throw Failure(Failure::Kind::wrongCode);
    PairAsk ask = readRequest(host.code, *plain);
    ask.check = keys.check;
    ask.answerKey = std::make_shared<const SecureBytes>(keys.answer.clone());
    co_return ask;
}

QCoro::Task<Asked> ask(JoinOffer offer, QString code, QString kind, QUrl base, QNetworkAccessManager *session)
{
    Asked out;
    try {
        auto deriving = deriveChannels(code);
        const Channels channels = co_await deriving;
        auto commitmentRead = get(session, slotOf(base, channels.first, "req"));
        const auto body = co_await commitmentRead;
        const auto committed = body ? field(*body, "c") : std::nullopt;
        if (!committed || committed->size() != 32) {
            out.notShown = true;
            out.result = LinkSendResult::failure(
                QCoreApplication::translate("PairCode", "找不到这个配对码：请核对家人手机上显示的码（它每 5 分钟换一次），或者先把家人那台设备更新到最新版本。"));
            co_return out;
        }
        auto own = Cpace::start(password(code), channelIdentity(), channels.first);
        if (!own)
            throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
        const QByteArray share = own->share;
        auto run = std::make_shared<JoinRun>(
            JoinRun{offer, code, kind, channels, std::move(*own), *committed, randomBytes(16)});
        const QByteArray answered = message("Y", share);
        auto answering = put(session, slotOf(base, channels.first, "ans"), answered);
        co_await answering;
        out.result = {LinkSendResult::sent, {}};
        out.join = PairJoin{{}, {}, {}, std::move(run)};
    } catch (...) {
        out.result = sendResult(std::current_exception());
    }
    co_return out;
}

QCoro::Task<std::optional<PairJoin>> complete(PairJoin join, QUrl base, QNetworkAccessManager *session)
{
    if (join.completed() || !join.run)
        co_return join;
    const JoinRun &run = *join.run;
    auto shareRead = get(session, slotOf(base, run.channels.second, "req"));
    const auto body = co_await shareRead;
    if (!body)
        co_return std::nullopt;
    // The share the inviter committed to before it saw this one, or none of a run with it.
    const auto share = shareIn(*body);
    if (!share || commitment(run.channels.first, *share) != run.commitment)
        throw Failure(Failure::Kind::wrongCode);
    const auto key = sessionKey(run.channels.first, run.party, *share, false);
    if (!key)
        throw Failure(Failure::Kind::wrongCode);
    const RunKeys keys = runKeys(*key);
    const auto sealed = [&] {
        PlainKey request(keys.request);
        return SealedBox::seal(request.bytes, requestText(run.offer, run.kind, run.answerChannel));
    }();
    if (!sealed)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
    const QByteArray request = message("r", *sealed);
    try {
        auto requesting = put(session, slotOf(base, run.channels.second, "ans"), request);
        co_await requesting;
    } catch (const RelayError &error) {
        // Sent by an earlier try whose answer was lost; one that is not this side's does not
        // open for the inviter, and no answer comes.
        if (error.kind() != RelayError::Kind::http || error.status() != 409)
            throw;
    }
    // The run's scalar is no longer needed: the completed join holds only what opens the answer.
    co_return PairJoin{keys.check, run.answerChannel, std::make_shared<const SecureBytes>(keys.answer.clone()), nullptr};
}

QCoro::Task<std::optional<LinkSendResult>> answer(PairAsk request, QString acceptedKind, LinkPairing::Admission admission,
                                                  QUrl base, QNetworkAccessManager *session)
{
    if (request.kind != acceptedKind)
        co_return std::nullopt;
    try {
        if (!request.answerKey)
            throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
        const auto sealed = [&] {
            PlainKey key(*request.answerKey);
            return SealedBox::seal(key.bytes, LinkPairing::encodeAdmission(admission));
        }();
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
    if (!join.completed() || !join.answerKey)
        co_return std::nullopt;
    const auto body = co_await LinkPairing::fetchAnswer(LinkPairing::channelName(join.answerChannel), base, session);
    if (!body)
        co_return std::nullopt;
    const auto plain = [&] {
        PlainKey key(*join.answerKey);
        return SealedBox::open(key.bytes, *body);
    }();
    const auto admission = plain ? LinkPairing::decodeAdmission(*plain) : std::nullopt;
    if (!admission)
        throw Failure(Failure::Kind::wrongCode);
    co_return admission;
}

} // namespace PairCode
