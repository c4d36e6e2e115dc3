#pragma once

#include "SecureBytes.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// The program's cryptographic operations: OpenSSL 3 (AES-256-GCM, HMAC, HKDF, SHA-256,
// the random source) and libsodium (Argon2id, Ed25519). Stateless; any thread.
namespace AssetCrypto {

// Associated-data labels. Envelopes and sealed values travel between devices, so these
// texts are fixed forever and shared by every device.
inline constexpr char keyLabel[] = "ondrava.vault.key.v1:";
inline constexpr char fieldLabel[] = "ondrava.vault.field.v1:";
inline constexpr char fingerprintLabel[] = "ondrava.vault.fingerprint.v1:";

inline constexpr int keySize = 32;
inline constexpr int saltSize = 16;
inline constexpr int nonceSize = 12;
inline constexpr int tagSize = 16;
inline constexpr qint64 defaultOps = 3;
inline constexpr qint64 defaultMem = 67108864;
// Limits accepted from an envelope written elsewhere: beyond them one unlock could hang the
// machine or exhaust its memory.
inline constexpr qint64 minOps = 1;
inline constexpr qint64 maxOps = 10;
inline constexpr qint64 minMem = 8LL * 1024 * 1024;
inline constexpr qint64 maxMem = 1024LL * 1024 * 1024;
// An envelope is a few hundred bytes; anything far larger is not one, and is not parsed.
inline constexpr qsizetype maxEnvelopeSize = 4096;

// A master password that yields no vault key (also a damaged or out-of-bounds envelope).
struct WrongPassword : std::runtime_error
{
    WrongPassword() : std::runtime_error("wrong master password") {}
};

// The cipher or the random source failed.
struct CryptoError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Throws CryptoError when the random source fails: no key is taken from an unfilled buffer.
QByteArray randomBytes(int count);
SecureBytes randomKey(int count = keySize);
QString hexString(const QByteArray &bytes);

// Standard alphabet with "=" padding, no line breaks.
QString base64(const QByteArray &bytes);
// Strict: no white space, padding required, nothing after it.
std::optional<QByteArray> fromBase64(const QString &text);

QByteArray sha256(const QByteArray &data);

// SHA-256 over data that arrives in pieces (a file streamed through).
class Sha256Stream
{
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &) = delete;
    Sha256Stream &operator=(const Sha256Stream &) = delete;

    void add(const char *data, qsizetype size);
    void add(const QByteArray &data) { add(data.constData(), data.size()); }
    // The 32-byte digest; the stream is spent afterwards.
    QByteArray finish();

private:
    void *m_context;
};
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
QByteArray hmacSha1(const QByteArray &key, const QByteArray &data);
// RFC 5869; at most 255 × 32 bytes of output, else CryptoError.
QByteArray hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, int length);

// Argon2id 1.3 over the NFC form of the password. None when the salt is not 16 bytes, the
// limits are outside what libsodium takes, or memory runs out.
std::optional<SecureBytes> deriveVaultKey(const QString &password, const QByteArray &salt, qint64 ops, qint64 mem);

// AES-256-GCM: ciphertext followed by the 16-byte tag (the nonce is not included).
// `label` is the associated data.
QByteArray sealBytes(const SecureBytes &key, const QByteArray &nonce, const QByteArray &plain, const QByteArray &label);
// Throws WrongPassword for a box shorter than the tag, CryptoError when the tag does not match.
SecureBytes openBytes(const SecureBytes &key, const QByteArray &nonce, const QByteArray &box, const QByteArray &label);
// The same for bulk content that is not key material, in place: `box` becomes the plaintext,
// in its own memory; its size.
qsizetype openPlainInPlace(const SecureBytes &key, const QByteArray &nonce, QByteArray &box, const QByteArray &label);

// The envelope text of a wrapped vault key; fresh salt and nonce unless given.
QString wrapVaultKey(const QString &keyId, const SecureBytes &vaultKey, const QString &password,
                     std::optional<QByteArray> salt = std::nullopt, std::optional<QByteArray> nonce = std::nullopt);
// Every failure is WrongPassword.
SecureBytes unwrapVaultKey(const QString &keyId, const QString &envelope, const QString &password);

// "pp1:<key id>:<base64 of nonce, ciphertext, tag>"; none when the cipher fails.
std::optional<QString> sealFieldValue(const SecureBytes &key, const QString &keyId, const QString &fieldUid,
                                      const QString &value);
std::optional<QString> keyId(const QString &sealed);
std::optional<QString> openFieldValue(const SecureBytes &key, const QString &fieldUid, const QString &sealed);
// 16 lower-case hex digits of a keyed digest: equal values compare without being opened.
QString fingerprint(const SecureBytes &key, const QString &value);

// X25519 (RFC 7748) with raw 32-byte keys.
struct X25519KeyPair
{
    QByteArray privateKey;
    QByteArray publicKey;
};
X25519KeyPair x25519KeyPair();
// The public key of a raw private key; none when it is not 32 bytes.
std::optional<QByteArray> x25519PublicKey(const QByteArray &privateKey);
// The shared secret; none for keys of the wrong size and for an all-zero result (a public
// key of small order), which must never become a key.
std::optional<QByteArray> x25519(const QByteArray &privateKey, const QByteArray &peerPublicKey);

// Ed25519 (RFC 8032) through libsodium: a device's signing key, kept as its 32-byte seed.
inline constexpr int signatureSize = 64;
// The 32-byte public key of a seed; none when the seed is not 32 bytes.
std::optional<QByteArray> ed25519PublicKey(const QByteArray &seed);
// The 64-byte signature; none for a seed of the wrong size.
std::optional<QByteArray> ed25519Sign(const QByteArray &seed, const QByteArray &message);
// False for keys or signatures of the wrong size, too.
bool ed25519Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

} // namespace AssetCrypto
