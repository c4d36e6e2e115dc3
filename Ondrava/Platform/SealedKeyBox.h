#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// Hands a 32-byte secret to the holder of one X25519 key: a one-time key pair agrees a key
// with the recipient's, HKDF-SHA256 (salt and label of the use) derives the box key, and
// AES-256-GCM seals the secret. Layout: the version, the one-time public key (32 bytes), the
// nonce (12), the ciphertext and the tag (16): 93 bytes for 32. Version 2, the one sealed now,
// also binds both public keys into the key (the label, then the one-time key, then the
// recipient's, as HKDF info), so a box opens only as it was sealed; version 1 still opens.
namespace SealedKeyBox {

inline constexpr int size = 93;

class Failure : public std::runtime_error
{
public:
    // badSealed: not 93 bytes; unsupportedVersion: neither version 1 nor 2; badKey: an all-zero or
    // impossible key agreement, or a secret that is not 32 bytes; authentication: the box
    // does not open under this key, salt and label.
    enum class Kind { badSealed, unsupportedVersion, badKey, authentication };
    explicit Failure(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

inline constexpr char version1 = 0x01;
inline constexpr char version2 = 0x02;

// The key of a box of version 1. Throws Failure(badKey) for an all-zero shared secret.
QByteArray deriveKey(const QByteArray &shared, const QByteArray &salt, const QByteArray &label);
// Throws Failure(badKey) when the recipient's key is unusable.
QByteArray seal(const QByteArray &secret, const QByteArray &recipientPublicKey, const QByteArray &salt,
                const QByteArray &label);
// The 32-byte secret; throws Failure.
QByteArray open(const QByteArray &box, const QByteArray &privateKey, const QByteArray &salt, const QByteArray &label);

// Keys and boxes as text: base64url without "=". Reading also takes trailing "=" but no
// other alphabet.
QString toText(const QByteArray &bytes);
std::optional<QByteArray> fromText(const QString &text);

} // namespace SealedKeyBox
