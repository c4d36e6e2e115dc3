#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <utility>

// The account's password-key parameters as the service hands them out (prelogin).
struct CloudKdf
{
    QString salt; // base64url of 16 bytes
    qint64 ops = 0;
    qint64 mem = 0;
};

// The account's cryptography: the password's two keys, the sealed and the fingerprint
// bundle, fingerprints and the nonce pair of the social sign-ins. Stateless; any thread.
namespace CloudCrypto {

struct Keys
{
    QString authKey;    // base64url of 32 bytes, sent in place of the password
    QByteArray wrapKey; // 32 bytes, never leaves the device
};

// An input the account cannot use: a salt or limits refused, a bundle of another form, a
// key document whose key is not 32 bytes.
struct BadBundle : std::runtime_error
{
    BadBundle() : std::runtime_error("unusable account bundle") {}
};

// The cost the service may ask for: below it the authKey it receives would be cheap to
// guess from, above it one sign-in could exhaust the machine.
inline constexpr qint64 minOps = 3;
inline constexpr qint64 maxOps = 16;
inline constexpr qint64 minMem = 64LL * 1024 * 1024;
inline constexpr qint64 maxMem = 1024LL * 1024 * 1024;
// What registration, reset and password change choose.
inline constexpr qint64 newOps = 3;
inline constexpr qint64 newMem = 67108864;

QString base64Url(const QByteArray &bytes);
// Either alphabet, padding optional; anything else (white space too) is none.
std::optional<QByteArray> fromBase64Url(const QString &text);

// Argon2id 1.3 over the NFC password, then HKDF-SHA256 into both keys. Throws BadBundle.
Keys keys(const QString &password, const CloudKdf &kdf);
// The same on a worker thread, so the GUI thread never waits on it.
QCoro::Task<Keys> deriveKeys(QString password, CloudKdf kdf);
// 16 fresh random bytes in base64url (22 characters).
QString newSalt();

// {"c","n","v":1}: AES-256-GCM under `key` with a fresh nonce.
QString seal(const QByteArray &plain, const QByteArray &key);
// Throws nlohmann's parse error for text that is not JSON, BadBundle for another form, and
// AssetCrypto::CryptoError when the key or the text is wrong.
QByteArray open(const QString &sealed, const QByteArray &key);
// {"k": base64url of the secret}
QByteArray keyBundle(const QByteArray &secret);
// Throws the parse error or BadBundle.
QByteArray keyFromBundle(const QByteArray &document);

// 16 lower-case hex digits of SHA-256's first 8 bytes.
QString fingerprint(const QByteArray &bytes);
// {"fp","v":0}
QString fingerprintBundle(const QByteArray &secret);
std::optional<QString> bundleFingerprint(const QString &bundle);

// (raw, hashed): 32 random bytes in base64url and the hex SHA-256 of that text.
std::pair<QString, QString> oauthNonce();
QStringList hexPairs(const QByteArray &digest);

} // namespace CloudCrypto
