/*
 * Turns the messages of a device link into check digits and an encryption key. A hello is encoded
 * to text, the commitment hashes that text, and the transcript joins the link id, the commitment
 * and both hello texts. The digits and the sealing key both depend on the transcript, so the two
 * sides must feed in identical bytes in the same order. Nothing is kept between calls, and
 * unusable input comes back as an empty optional.
 */
#include "LinkHandshake.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "CryptoLabels.h"
#include "SealedBox.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Mixes the link id and the transcript's hash into the key, so a box sealed for one link or one
// pair of hellos doesn't open under another.
QByteArray sealKey(const QByteArray &shared, const QString &linkId, const QByteArray &transcript)
{
    return AssetCrypto::hkdfSha256(shared, QByteArray::fromHex(linkId.toLatin1()),
                                   QByteArray(CryptoLabels::linkSeal) + AssetCrypto::sha256(transcript), 32);
}

} // namespace

namespace LinkHandshake {

QByteArray encode(const LinkHello &hello)
{
    // QJsonObject keeps its keys sorted and the output is compact, so equal hellos give equal
    // bytes.
    return QJsonDocument(QJsonObject{{QStringLiteral("v"), 2},
                                     {QStringLiteral("p"), Base64Url::encode(hello.publicKey)},
                                     {QStringLiteral("d"), hello.device},
                                     {QStringLiteral("s"), Base64Url::encode(hello.signingKey)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<LinkHello> decode(const QByteArray &text)
{
    // An oversized text is refused before the parser does any work on it.
    if (text.size() > 1024)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto publicKey = Base64Url::decode(object.value(QStringLiteral("p")).toString());
    const auto signingKey = Base64Url::decode(object.value(QStringLiteral("s")).toString());
    const QString device = object.value(QStringLiteral("d")).toString();
    // Missing fields read as an empty string or 0, so these checks catch them too. The version
    // must be a JSON number: the string "2" reads as 0 and is refused.
    if (object.value(QStringLiteral("v")).toDouble() != 2.0 || !publicKey || publicKey->size() != 32 || !signingKey
        || signingKey->size() != 32 || device.isEmpty() || device.size() > 64)
        return std::nullopt;
    return LinkHello{*publicKey, device, *signingKey};
}

QByteArray commitment(const QByteArray &helloText)
{
    // Covers the text, not the parsed fields: the same hello with other spacing has another
    // commitment, so keep the text as received.
    return AssetCrypto::sha256(QByteArray(CryptoLabels::linkCommit) + helloText);
}

QByteArray transcript(const QString &linkId, const QByteArray &commitment, const QByteArray &allowerHello,
                      const QByteArray &requesterHello)
{
    // Each part is preceded by its length in four big-endian bytes, 00 00 00 20 for 32 bytes.
    // Without it, bytes could move from one part to the next and leave the transcript unchanged.
    const auto part = [](const QByteArray &bytes) {
        QByteArray length(4, Qt::Uninitialized);
        const quint32 size = quint32(bytes.size());
        for (int i = 0; i < 4; ++i)
            length[i] = char((size >> (24 - 8 * i)) & 0xff);
        return length + bytes;
    };
    return part(linkId.toLatin1()) + part(commitment) + part(allowerHello) + part(requesterHello);
}

QString check(const QString &linkId, const QByteArray &commitment, const QByteArray &allowerHello,
              const QByteArray &requesterHello)
{
    const QByteArray digest = AssetCrypto::sha256(QByteArray(CryptoLabels::linkCheck)
                                                  + transcript(linkId, commitment, allowerHello, requesterHello));
    const auto byte = [&](int i) { return quint32(quint8(digest[i])); };
    // The first four digest bytes as a big-endian number: 00 0F 42 4A is 1000010, which modulo
    // 1000000 leaves 10 and is shown as "000010". The padding keeps the code at six digits.
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

std::optional<QByteArray> seal(const LinkPairing::Admission &admission, const QByteArray &ownPrivateKey,
                               const QByteArray &peerPublicKey, const QString &linkId, const QByteArray &transcript)
{
    const auto shared = AssetCrypto::x25519(ownPrivateKey, peerPublicKey);
    if (!shared)
        return std::nullopt;
    return SealedBox::seal(sealKey(*shared, linkId, transcript), LinkPairing::encodeAdmission(admission));
}

std::optional<LinkPairing::Admission> open(const QByteArray &box, const QByteArray &ownPrivateKey,
                                           const QByteArray &peerPublicKey, const QString &linkId,
                                           const QByteArray &transcript)
{
    // The mirror of seal: own private and peer public key yield the same shared value from either
    // side.
    const auto shared = AssetCrypto::x25519(ownPrivateKey, peerPublicKey);
    if (!shared)
        return std::nullopt;
    const auto plain = SealedBox::open(sealKey(*shared, linkId, transcript), box);
    return plain ? LinkPairing::decodeAdmission(*plain) : std::nullopt;
}

} // namespace LinkHandshake
