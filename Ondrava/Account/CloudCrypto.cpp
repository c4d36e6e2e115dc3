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

Keys keys(const QString &password, const CloudKdf &kdf)
{
    const auto salt = fromBase64Url(kdf.salt);
    if (!salt || salt->size() != AssetCrypto::saltSize)
        throw BadBundle();
    if (kdf.ops < minOps || kdf.ops > maxOps || kdf.mem < minMem || kdf.mem > maxMem)
        throw BadBundle();
    const auto hash = AssetCrypto::deriveVaultKey(password, *salt, kdf.ops, kdf.mem);
    if (!hash)
        throw BadBundle();
    QByteArray ikm = hash->toByteArray();
    Keys out;
    out.authKey = base64Url(AssetCrypto::hkdfSha256(ikm, {}, labelBytes(CryptoLabels::accountAuth), 32));
    out.wrapKey = AssetCrypto::hkdfSha256(ikm, {}, labelBytes(CryptoLabels::accountWrap), 32);
    SecureBytes::wipe(ikm);
    return out;
}

QCoro::Task<Keys> deriveKeys(QString password, CloudKdf kdf)
{
    QFuture<Keys> future = QtConcurrent::run([password, kdf] { return keys(password, kdf); });
    Keys result = co_await future;
    co_return result;
}

QString newSalt()
{
    return base64Url(AssetCrypto::randomBytes(AssetCrypto::saltSize));
}

QString seal(const QByteArray &plain, const QByteArray &key)
{
    const QByteArray nonce = AssetCrypto::randomBytes(AssetCrypto::nonceSize);
    const SecureBytes k = SecureBytes::copyOf(key);
    const QByteArray box = AssetCrypto::sealBytes(k, nonce, plain, labelBytes(CryptoLabels::accountBundle));
    const nlohmann::json bundle = {{"c", utf8(base64Url(box))}, {"n", utf8(base64Url(nonce))}, {"v", 1}};
    return QString::fromStdString(bundle.dump());
}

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
    const auto nonce = fromBase64Url(QString::fromStdString(n->get<std::string>()));
    if (!nonce)
        throw BadBundle();
    const auto c = bundle.find("c");
    if (c == bundle.end() || !c->is_string())
        throw BadBundle();
    const auto box = fromBase64Url(QString::fromStdString(c->get<std::string>()));
    if (!box || box->size() < AssetCrypto::tagSize)
        throw BadBundle();
    if (nonce->size() != AssetCrypto::nonceSize || key.size() != AssetCrypto::keySize)
        throw AssetCrypto::CryptoError("bad key or nonce size");
    const SecureBytes k = SecureBytes::copyOf(key);
    return AssetCrypto::openBytes(k, *nonce, *box, labelBytes(CryptoLabels::accountBundle)).toByteArray();
}

QByteArray keyBundle(const QByteArray &secret)
{
    const nlohmann::json document = {{"k", utf8(base64Url(secret))}};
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
    const auto secret = fromBase64Url(QString::fromStdString(k->get<std::string>()));
    if (!secret || secret->size() != 32)
        throw BadBundle();
    return *secret;
}

QString fingerprint(const QByteArray &bytes)
{
    return QString::fromLatin1(AssetCrypto::sha256(bytes).left(8).toHex());
}

QString fingerprintBundle(const QByteArray &secret)
{
    const nlohmann::json bundle = {{"fp", utf8(fingerprint(secret))}, {"v", 0}};
    return QString::fromStdString(bundle.dump());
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

std::pair<QString, QString> oauthNonce()
{
    const QString raw = base64Url(AssetCrypto::randomBytes(32));
    return {raw, hexPairs(AssetCrypto::sha256(raw.toUtf8())).join(QString())};
}

QStringList hexPairs(const QByteArray &digest)
{
    QStringList pairs;
    for (const char byte : digest)
        pairs << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return pairs;
}

} // namespace CloudCrypto
