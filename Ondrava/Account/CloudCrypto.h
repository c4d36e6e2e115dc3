#pragma once

#include "LinkPairing.h"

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

// What devices keep of an account's password: the public halves of its two key pairs. Enough to
// seal a bundle and to check a device let in by the account, never to open a bundle: a removed
// device that kept them reads nothing of the circle's later secrets.
struct Lock
{
    QByteArray sealPublic; // X25519, 32 bytes
    QByteArray signPublic; // Ed25519, 32 bytes
    QString text() const;
    // None for anything but the text of a lock (the stored wrap key of earlier versions too).
    static std::optional<Lock> fromText(const QString &text);
    friend bool operator==(const Lock &, const Lock &) = default;
};

struct Keys
{
    QString authKey;    // base64url of 32 bytes, sent in place of the password
    QByteArray wrapKey; // 32 bytes: opens bundles of version 1 only; never kept
    QByteArray sealKey; // X25519 private key: opens bundles of version 2; never kept
    QByteArray signKey; // Ed25519 seed: lets a device in by the account; never kept
    Lock lock() const;
};

// A bundle of version 2 as its clear part tells it; for version 1, only the version.
struct BundleInfo
{
    int version = 1;
    qint64 epoch = 0;
    QString fingerprint;
};

// What a sealed bundle carries: the circle's secret and the device that put it there, with that
// device's signature over `publisherStatement` (sealed as given; opened, kept only when it
// verifies under the publisher's key, so that empty means nobody vouches for the anchor).
struct BundleContent
{
    QByteArray secret;
    std::optional<DeviceAnchor> publisher;
    QByteArray signature;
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

// Version 1, {"c","n","v":1}: AES-256-GCM under the wrap key. Still read, never written.
QByteArray open(const QString &sealed, const QByteArray &key);
// Version 2, {"v":2,"e","fp","epk","n","c"}: the content sealed to the lock's X25519 key with a
// fresh one-time key (so every bundle has a key of its own), AES-256-GCM whose associated data
// binds the account, the epoch and the fingerprint in the clear part.
QString sealBundle(const QString &account, qint64 epoch, const BundleContent &content, const Lock &lock);
// What the publisher of a bundle of version 2 signs with its device key: the account, the epoch,
// the fingerprint and its own id. The sealing alone shows nothing of who sealed: every device
// that had the password typed keeps the lock.
QByteArray publisherStatement(const QString &account, qint64 epoch, const QString &fingerprint, const QString &device);
// Either version with the keys of the password. Throws BadBundle for another form or account,
// AssetCrypto::CryptoError when the keys or the text are wrong.
BundleContent openBundle(const QString &bundle, const QString &account, const Keys &keys);
// None for a text that is no sealed bundle.
std::optional<BundleInfo> bundleInfo(const QString &bundle);
// {"k": base64url of the secret}
QByteArray keyBundle(const QByteArray &secret);
// Throws the parse error or BadBundle.
QByteArray keyFromBundle(const QByteArray &document);

// 16 lower-case hex digits of SHA-256's first 8 bytes.
QString fingerprint(const QByteArray &bytes);
// {"fp","v":0,"e"}: an account without a password publishes only whose circle it is.
QString fingerprintBundle(const QByteArray &secret, qint64 epoch);
std::optional<QString> bundleFingerprint(const QString &bundle);
// The epoch of a fingerprint bundle; 0 for one of an earlier version.
qint64 fingerprintEpoch(const QString &bundle);

// (raw, hashed): 32 random bytes in base64url and the hex SHA-256 of that text.
std::pair<QString, QString> oauthNonce();
QStringList hexPairs(const QByteArray &digest);

} // namespace CloudCrypto
