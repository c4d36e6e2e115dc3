/*
 * Seals a secret to a public key by wrapping a SealedBox. Sealing makes a one-time key pair,
 * agrees a shared value, derives the box key from it and swaps SealedBox's version byte for its
 * own version and the one-time public key. Opening reverses this: the version byte picks the
 * derivation, and SealedBox gets its own framing back. Private and derived keys sit under
 * WipedOnExit guards, so they are overwritten on a throw as well as on return.
 */
#include "SealedKeyBox.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "SealedBox.h"
#include "SecureBytes.h"

namespace SealedKeyBox {

namespace {

// SealedBox's own framing, which the box replaces by its version and one-time key.
constexpr char sealedBoxVersion = 0x01;

// Sealing and opening must pass the two public keys in the same order: they are joined behind the
// label, and a swap would derive another key.
QByteArray boundKey(const QByteArray &shared, const QByteArray &salt, const QByteArray &label,
                    const QByteArray &ephemeralPublicKey, const QByteArray &recipientPublicKey)
{
    // X25519 yields all zeros for certain degenerate public keys, whatever the private key, so
    // such a value is no secret. The test also catches an empty one.
    if (shared.count(char(0)) == shared.size())
        throw Failure(Failure::Kind::badKey);
    return AssetCrypto::hkdfSha256(shared, salt, label + ephemeralPublicKey + recipientPublicKey, 32);
}

} // namespace

Failure::Failure(Kind kind) : std::runtime_error("sealed key box"), m_kind(kind) {}

QByteArray deriveKey(const QByteArray &shared, const QByteArray &salt, const QByteArray &label)
{
    if (shared.count(char(0)) == shared.size())
        throw Failure(Failure::Kind::badKey);
    return AssetCrypto::hkdfSha256(shared, salt, label, 32);
}

QByteArray seal(const QByteArray &secret, const QByteArray &recipientPublicKey, const QByteArray &salt,
                const QByteArray &label)
{
    auto ephemeral = AssetCrypto::x25519KeyPair();
    // Holds a reference, so each guard is declared after its buffer and is destroyed before it.
    const SecureBytes::WipedOnExit wipedPrivate(ephemeral.privateKey);
    auto shared = AssetCrypto::x25519(ephemeral.privateKey, recipientPublicKey);
    if (!shared)
        throw Failure(Failure::Kind::badKey);
    const SecureBytes::WipedOnExit wipedShared(*shared);
    QByteArray key = boundKey(*shared, salt, label, ephemeral.publicKey, recipientPublicKey);
    const SecureBytes::WipedOnExit wipedKey(key);
    // For a 32-byte secret this box has 61 bytes; without its version byte 60 remain, and 1 + 32 +
    // 60 makes the 93 that open requires.
    const auto box = SealedBox::seal(key, secret);
    if (!box)
        throw Failure(Failure::Kind::badKey);
    // SealedBox is version, nonce, ciphertext, tag: the one-time key goes after the version.
    return QByteArray(1, version2) + ephemeral.publicKey + box->mid(1);
}

QByteArray open(const QByteArray &box, const QByteArray &privateKey, const QByteArray &salt, const QByteArray &label)
{
    // Comes first, so that the fixed offsets 1 and 33 below lie within the box.
    if (box.size() != size)
        throw Failure(Failure::Kind::badSealed);
    const char version = box.at(0);
    if (version != version1 && version != version2)
        throw Failure(Failure::Kind::unsupportedVersion);
    const QByteArray ephemeralPublicKey = box.mid(1, 32);
    auto shared = AssetCrypto::x25519(privateKey, ephemeralPublicKey);
    // The box does not carry the recipient's public key, so version 2 gets it back from the
    // private one.
    const auto recipientPublicKey = AssetCrypto::x25519PublicKey(privateKey);
    if (!shared || !recipientPublicKey)
        throw Failure(Failure::Kind::badKey);
    const SecureBytes::WipedOnExit wipedShared(*shared);
    QByteArray key = version == version1 ? deriveKey(*shared, salt, label)
                                         : boundKey(*shared, salt, label, ephemeralPublicKey, *recipientPublicKey);
    const SecureBytes::WipedOnExit wipedKey(key);
    const auto secret = SealedBox::open(key, QByteArray(1, sealedBoxVersion) + box.mid(33));
    // A version byte changed from 2 to 1 also ends here, since it selects another derivation.
    if (!secret)
        throw Failure(Failure::Kind::authentication);
    if (secret->size() != 32)
        throw Failure(Failure::Kind::badKey);
    return *secret;
}

QString toText(const QByteArray &bytes)
{
    return Base64Url::encode(bytes);
}

std::optional<QByteArray> fromText(const QString &text)
{
    QString body = text;
    while (body.endsWith(u'='))
        body.chop(1);
    // Four characters carry three bytes; a single left-over one has only 6 bits, too few for a
    // byte. A 32-byte key takes 43 characters, which leaves 3 over.
    if (body.size() % 4 == 1)
        return std::nullopt;
    // Checked before toLatin1, which would replace characters outside Latin-1. Empty text passes
    // and decodes to an empty array.
    for (const QChar c : std::as_const(body)) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_'))
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(),
                                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                      | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace SealedKeyBox
