/*
 * Derives the account's keys from its password, and seals and opens the bundle that carries the
 * account's secret. One slow password hash is split into an authKey for the service and keys that
 * wrap, seal and sign. The public halves of the last two form a Lock, which is all sealBundle()
 * needs to write a version 2 bundle; openBundle() needs the private keys and also reads version 1.
 * The epoch and fingerprint of version 2 lie in the clear, so bundleInfo() reads them without a
 * key, and opening then proves them.
 */
#include "CloudCrypto.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "CryptoLabels.h"
#include "SecureBytes.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <nlohmann/json.hpp>

namespace CloudCrypto {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QByteArray labelBytes(const char *label)
{
    return QByteArray(label);
}

} // namespace

QString base64Url(const QByteArray &bytes)
{
    return Base64Url::encode(bytes);
}

std::optional<QByteArray> fromBase64Url(const QString &text)
{
    return Base64Url::decode(text);
}

// The salt and costs come from the service at a login, so they are checked before the hash spends
// that much time and memory.
Keys keys(const QString &password, const CloudKdf &kdf)
{
    const auto salt = CloudCrypto::fromBase64Url(kdf.salt);
    if (!salt || salt->size() != AssetCrypto::saltSize)
        throw BadBundle();
    if (kdf.ops < minOps || kdf.ops > maxOps || kdf.mem < minMem || kdf.mem > maxMem)
        throw BadBundle();
    const auto hash = AssetCrypto::deriveVaultKey(password, *salt, kdf.ops, kdf.mem);
    if (!hash)
        throw BadBundle();
    // The slow hash runs once; each key is then drawn from it by HKDF under its own label, so the
    // authKey that login sends does not reveal the others. The copy made for this is wiped.
    QByteArray ikm = hash->toByteArray();
    Keys out;
    out.authKey = CloudCrypto::base64Url(AssetCrypto::hkdfSha256(ikm, {}, labelBytes(CryptoLabels::accountAuth), 32));
    out.wrapKey = AssetCrypto::hkdfSha256(ikm, {}, labelBytes(CryptoLabels::accountWrap), 32);
    // Not from the wrap key: devices of earlier versions kept that one.
    out.sealKey = AssetCrypto::hkdfSha256(ikm, {}, labelBytes(CryptoLabels::accountSeal), 32);
    out.signKey = AssetCrypto::hkdfSha256(ikm, {}, labelBytes(CryptoLabels::accountSign), 32);
    SecureBytes::wipe(ikm);
    return out;
}

// A public key that cannot be computed is left empty; fromText() refuses such a lock, as each half
// must have 32 bytes.
Lock Keys::lock() const
{
    return Lock{AssetCrypto::x25519PublicKey(sealKey).value_or(QByteArray()),
                AssetCrypto::ed25519PublicKey(signKey).value_or(QByteArray())};
}

QString Lock::text() const
{
    return QStringLiteral("lock2:") + CloudCrypto::base64Url(sealPublic) + u'.' + CloudCrypto::base64Url(signPublic);
}

std::optional<Lock> Lock::fromText(const QString &text)
{
    if (!text.startsWith(QLatin1String("lock2:")))
        return std::nullopt;
    // Skips the 6 characters of "lock2:". The dot is not in the base64url alphabet, so it splits
    // the two halves without doubt.
    const QStringList parts = text.mid(6).split(u'.');
    if (parts.size() != 2)
        return std::nullopt;
    const auto seal = CloudCrypto::fromBase64Url(parts.at(0));
    const auto sign = CloudCrypto::fromBase64Url(parts.at(1));
    if (!seal || seal->size() != 32 || !sign || sign->size() != 32)
        return std::nullopt;
    return Lock{*seal, *sign};
}

// The hash is slow, so it runs on a pool thread while the caller's thread stays free. Password and
// parameters are copied into the job, which depends on nothing in this frame.
QCoro::Task<Keys> deriveKeys(QString password, CloudKdf kdf)
{
    QFuture<Keys> future = QtConcurrent::run([password, kdf] { return keys(password, kdf); });
    Keys result = co_await future;
    co_return result;
}

QString newSalt()
{
    return CloudCrypto::base64Url(AssetCrypto::randomBytes(AssetCrypto::saltSize));
}

namespace {

// What a bundle of version 2 binds: the account, its epoch and the fingerprint it shows.
QByteArray bundleData(const QString &account, qint64 epoch, const QString &fingerprint)
{
    // The NULs keep neighbouring fields apart: without them account x at epoch 12 and account x1
    // at epoch 2 would both run together as x12. Sealing and opening must build these bytes alike,
    // or the bundle will not open.
    return labelBytes(CryptoLabels::accountBundleSeal) + '\0' + account.toUtf8() + '\0'
        + QByteArray::number(epoch) + '\0' + fingerprint.toLatin1();
}

// Mixes both public keys into the derivation, which ties the key to this exchange and this lock.
// The intermediate copy is wiped.
SecureBytes bundleKey(const QByteArray &shared, const QByteArray &ephemeral, const QByteArray &sealPublic)
{
    QByteArray key = AssetCrypto::hkdfSha256(shared, ephemeral + sealPublic, labelBytes(CryptoLabels::accountBundleSeal), 32);
    SecureBytes out = SecureBytes::copyOf(key);
    SecureBytes::wipe(key);
    return out;
}

std::optional<QByteArray> field(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return CloudCrypto::fromBase64Url(QString::fromStdString(it->get<std::string>()));
}

} // namespace

// What a publisher signs: the fields of bundleData() plus the device, under a label of its own, so
// a signature holds for one account, epoch, fingerprint and device.
QByteArray publisherStatement(const QString &account, qint64 epoch, const QString &fingerprint, const QString &device)
{
    return labelBytes(CryptoLabels::accountBundlePublisher) + '\0' + account.toUtf8() + '\0'
        + QByteArray::number(epoch) + '\0' + fingerprint.toLatin1() + '\0' + device.toUtf8();
}

QString sealBundle(const QString &account, qint64 epoch, const BundleContent &content, const Lock &lock)
{
    nlohmann::json document = {{"k", utf8(CloudCrypto::base64Url(content.secret))}};
    if (content.publisher) {
        document["a"] = utf8(content.publisher->device);
        document["s"] = utf8(CloudCrypto::base64Url(content.publisher->signingKey));
        if (!content.signature.isEmpty())
            document["g"] = utf8(CloudCrypto::base64Url(content.signature));
    }
    QByteArray plain = QByteArray::fromStdString(document.dump());
    // Each bundle gets a new key pair whose private half is not kept; opening takes the sealKey
    // behind the lock.
    const auto ephemeral = AssetCrypto::x25519KeyPair();
    const auto shared = AssetCrypto::x25519(ephemeral.privateKey, lock.sealPublic);
    if (!shared)
        throw BadBundle();
    const QString print = fingerprint(content.secret);
    const QByteArray nonce = AssetCrypto::randomBytes(AssetCrypto::nonceSize);
    const QByteArray box = AssetCrypto::sealBytes(bundleKey(*shared, ephemeral.publicKey, lock.sealPublic), nonce,
                                                  plain, bundleData(account, epoch, print));
    SecureBytes::wipe(plain);
    const nlohmann::json bundle = {{"v", 2},
                                   {"e", epoch},
                                   {"fp", utf8(print)},
                                   {"epk", utf8(CloudCrypto::base64Url(ephemeral.publicKey))},
                                   {"n", utf8(CloudCrypto::base64Url(nonce))},
                                   {"c", utf8(CloudCrypto::base64Url(box))}};
    return QString::fromStdString(bundle.dump());
}

// Reads the clear part without a key, so its values are only claims until openBundle() succeeds.
// None means malformed or a version other than 1 and 2, which includes the version 0 text of
// fingerprintBundle().
std::optional<BundleInfo> bundleInfo(const QString &bundle)
{
    const nlohmann::json parsed = nlohmann::json::parse(bundle.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    const auto v = parsed.find("v");
    if (v == parsed.end() || !v->is_number_integer())
        return std::nullopt;
    if (v->get<qint64>() == 1)
        return BundleInfo{};
    const auto e = parsed.find("e");
    const auto fp = parsed.find("fp");
    if (v->get<qint64>() != 2 || e == parsed.end() || !e->is_number_integer() || e->get<qint64>() < 0
        || fp == parsed.end() || !fp->is_string())
        return std::nullopt;
    const QString print = QString::fromStdString(fp->get<std::string>());
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
    if (!hex.match(print).hasMatch())
        return std::nullopt;
    return BundleInfo{2, e->get<qint64>(), print};
}

BundleContent openBundle(const QString &bundle, const QString &account, const Keys &keys)
{
    const auto info = bundleInfo(bundle);
    if (!info)
        throw BadBundle();
    if (info->version == 1)
        return BundleContent{keyFromBundle(open(bundle, keys.wrapKey)), std::nullopt, {}};
    const nlohmann::json parsed = nlohmann::json::parse(bundle.toStdString());
    const auto ephemeral = field(parsed, "epk");
    const auto nonce = field(parsed, "n");
    const auto box = field(parsed, "c");
    // The public half of sealKey went into the box key when sealing, so it is computed again here.
    const Lock lock = keys.lock();
    if (!ephemeral || ephemeral->size() != 32 || !nonce || nonce->size() != AssetCrypto::nonceSize || !box
        || box->size() < AssetCrypto::tagSize)
        throw BadBundle();
    const auto shared = AssetCrypto::x25519(keys.sealKey, *ephemeral);
    if (!shared)
        throw AssetCrypto::CryptoError("no shared key");
    // Opens only for this account, at this epoch, under this fingerprint: nothing of the clear
    // part can be changed, nor a bundle of another account or time passed off as this one.
    QByteArray plain = AssetCrypto::openBytes(bundleKey(*shared, *ephemeral, lock.sealPublic), *nonce, *box,
                                              bundleData(account, info->epoch, info->fingerprint))
                           .toByteArray();
    const nlohmann::json document = nlohmann::json::parse(plain.toStdString(), nullptr, false);
    SecureBytes::wipe(plain);
    if (!document.is_object())
        throw BadBundle();
    const auto secret = field(document, "k");
    // Sealing takes only public keys, so a box that opens may still hold another secret than its
    // fingerprint claims. The secret itself is therefore hashed and compared.
    if (!secret || secret->size() != 32 || fingerprint(*secret) != info->fingerprint)
        throw BadBundle();
    BundleContent content{*secret, std::nullopt, {}};
    const auto a = document.find("a");
    const auto signingKey = field(document, "s");
    // A publisher is optional. If its signature is missing or does not verify, the publisher is
    // still returned but `signature` stays empty, so callers must look at that before relying on
    // the name.
    if (a != document.end() && a->is_string() && signingKey && signingKey->size() == 32) {
        content.publisher = DeviceAnchor{QString::fromStdString(a->get<std::string>()), *signingKey};
        const auto signature = field(document, "g");
        if (signature
            && AssetCrypto::ed25519Verify(*signingKey,
                                          publisherStatement(account, info->epoch, info->fingerprint,
                                                             content.publisher->device),
                                          *signature))
            content.signature = *signature;
    }
    return content;
}

// Opens a version 1 bundle under a symmetric key. Faulty fields give BadBundle, a key or nonce of
// the wrong size CryptoError, and text that is not JSON the parser's own exception.
QByteArray open(const QString &sealed, const QByteArray &key)
{
    const nlohmann::json bundle = nlohmann::json::parse(sealed.toStdString());
    if (!bundle.is_object())
        throw BadBundle();
    const auto v = bundle.find("v");
    if (v == bundle.end() || !v->is_number_integer() || v->get<qint64>() != 1)
        throw BadBundle();
    const auto n = bundle.find("n");
    if (n == bundle.end() || !n->is_string())
        throw BadBundle();
    const auto nonce = CloudCrypto::fromBase64Url(QString::fromStdString(n->get<std::string>()));
    if (!nonce)
        throw BadBundle();
    const auto c = bundle.find("c");
    if (c == bundle.end() || !c->is_string())
        throw BadBundle();
    const auto box = CloudCrypto::fromBase64Url(QString::fromStdString(c->get<std::string>()));
    if (!box || box->size() < AssetCrypto::tagSize)
        throw BadBundle();
    if (nonce->size() != AssetCrypto::nonceSize || key.size() != AssetCrypto::keySize)
        throw AssetCrypto::CryptoError("bad key or nonce size");
    const SecureBytes k = SecureBytes::copyOf(key);
    return AssetCrypto::openBytes(k, *nonce, *box, labelBytes(CryptoLabels::accountBundle)).toByteArray();
}

QByteArray keyBundle(const QByteArray &secret)
{
    const nlohmann::json document = {{"k", utf8(CloudCrypto::base64Url(secret))}};
    return QByteArray::fromStdString(document.dump());
}

QByteArray keyFromBundle(const QByteArray &document)
{
    const nlohmann::json parsed = nlohmann::json::parse(document.toStdString());
    if (!parsed.is_object())
        throw BadBundle();
    const auto k = parsed.find("k");
    if (k == parsed.end() || !k->is_string())
        throw BadBundle();
    const auto secret = CloudCrypto::fromBase64Url(QString::fromStdString(k->get<std::string>()));
    if (!secret || secret->size() != 32)
        throw BadBundle();
    return *secret;
}

// The first 8 bytes of the hash as 16 lower-case hex digits, the pattern bundleInfo() and
// bundleFingerprint() test for.
QString fingerprint(const QByteArray &bytes)
{
    return QString::fromLatin1(AssetCrypto::sha256(bytes).left(8).toHex());
}

// A summary that names a secret without containing it. Version 0 keeps it from passing as a
// bundle: bundleInfo() refuses it, and bundleFingerprint() accepts no other version.
QString fingerprintBundle(const QByteArray &secret, qint64 epoch)
{
    const nlohmann::json bundle = {{"fp", utf8(fingerprint(secret))}, {"v", 0}, {"e", epoch}};
    return QString::fromStdString(bundle.dump());
}

// 0 stands for no known epoch: malformed text, a missing field and a negative number all give it.
// The version is not checked, so a version 2 bundle works too.
qint64 fingerprintEpoch(const QString &bundle)
{
    const nlohmann::json parsed = nlohmann::json::parse(bundle.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return 0;
    const auto e = parsed.find("e");
    return e != parsed.end() && e->is_number_integer() && e->get<qint64>() > 0 ? e->get<qint64>() : 0;
}

std::optional<QString> bundleFingerprint(const QString &bundle)
{
    const nlohmann::json parsed = nlohmann::json::parse(bundle.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    const auto v = parsed.find("v");
    if (v == parsed.end() || !v->is_number_integer() || v->get<qint64>() != 0)
        return std::nullopt;
    const auto fp = parsed.find("fp");
    if (fp == parsed.end() || !fp->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(fp->get<std::string>());
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// The pair is the raw text and the hex SHA-256 of that text, not of the 32 random bytes behind it;
// a comparison must hash the characters.
std::pair<QString, QString> oauthNonce()
{
    const QString raw = CloudCrypto::base64Url(AssetCrypto::randomBytes(32));
    return {raw, hexPairs(AssetCrypto::sha256(raw.toUtf8())).join(QString())};
}

QStringList hexPairs(const QByteArray &digest)
{
    QStringList pairs;
    // The cast matters where char is signed, as bytes from 0x80 up would be negative. Width 2 with
    // a zero fill turns 10 into 0a, so each byte gives two digits.
    for (const char byte : digest)
        pairs << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return pairs;
}

} // namespace CloudCrypto
