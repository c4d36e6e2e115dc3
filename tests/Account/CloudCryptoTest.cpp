#include "CloudCrypto.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

const QString kSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw"); // bytes 00…0f

CloudKdf kdf(const QString &salt = kSalt, qint64 ops = 3, qint64 mem = 67108864)
{
    return CloudKdf{salt, ops, mem};
}

QByteArray key(char fill)
{
    return QByteArray(32, fill);
}

} // namespace

TEST(CloudCryptoTest, LabelsAndCodesKeepTheirFixedValues)
{
    // Every device of an account derives the same keys: these values may never change.
    EXPECT_EQ(CloudCrypto::fingerprint(QByteArray(32, '\0')), QStringLiteral("66687aadf862bd77"));
    // The engine's device links and the account's link answers share one link label.
    EXPECT_STREQ(CryptoLabels::link, "ondrava/link");
    const QStringList labels = {CryptoLabels::accountAuth, CryptoLabels::accountWrap, CryptoLabels::accountBundle};
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), 3);

    // Argon2id (ops 3, 64 MiB) of "correct horse" over the salt 00…0f, then the two labels.
    const CloudCrypto::Keys keys = CloudCrypto::keys(QStringLiteral("correct horse"), kdf());
    EXPECT_EQ(keys.authKey.toStdString(), "2f1KdH3B5LffmjmFmnbfB01SGs6YNR7rZ673kA6qwtQ");
    EXPECT_EQ(keys.wrapKey.toHex().toStdString(), "fc0640188e092e8978db9336f4761873660cc713ab99c84634172e4fa6634087");
}

TEST(CloudCryptoTest, PasswordKeysFollowTheComposedFormAndTheSaltBytes)
{
    const auto composed = CloudCrypto::keys(QStringLiteral("caf\u00e9 pass"), kdf());
    const auto decomposed = CloudCrypto::keys(QStringLiteral("cafe\u0301 pass"), kdf());
    EXPECT_EQ(composed.authKey, decomposed.authKey);
    EXPECT_EQ(composed.wrapKey, decomposed.wrapKey);
    EXPECT_EQ(composed.authKey.size(), 43);
    EXPECT_FALSE(composed.authKey.contains(QLatin1Char('=')) || composed.authKey.contains(QLatin1Char('+'))
                 || composed.authKey.contains(QLatin1Char('/')));
    EXPECT_NE(composed.authKey, CloudCrypto::base64Url(composed.wrapKey));

    // The same bytes in the standard alphabet, with padding, decode alike.
    const QByteArray saltBytes = QByteArray::fromHex("fbff0e0102030405060708090a0bfbff");
    const QString url = CloudCrypto::base64Url(saltBytes);
    ASSERT_TRUE(url.contains(QLatin1Char('-')) || url.contains(QLatin1Char('_')));
    const QString standard = QString::fromLatin1(saltBytes.toBase64());
    EXPECT_EQ(CloudCrypto::keys(QStringLiteral("p"), kdf(url)).wrapKey,
              CloudCrypto::keys(QStringLiteral("p"), kdf(standard)).wrapKey);
}

TEST(CloudCryptoTest, RefusesSaltsAndCostsOutsideTheBounds)
{
    const struct
    {
        CloudKdf kdf;
        const char *why;
    } refused[] = {
        {kdf(CloudCrypto::base64Url(QByteArray(15, 'a'))), "15-byte salt"},
        {kdf(CloudCrypto::base64Url(QByteArray(17, 'a'))), "17-byte salt"},
        {kdf(QStringLiteral("AAEC AwQFBgcICQoLDA0ODw")), "white space"},
        {kdf(QStringLiteral("**")), "not base64"},
        {kdf(kSalt, 2), "ops below 3"},
        {kdf(kSalt, 17), "ops above 16"},
        {kdf(kSalt, 3, 8 * 1024 * 1024), "a few MiB"},
        {kdf(kSalt, 3, 2LL * 1024 * 1024 * 1024), "2 GiB"},
    };
    for (const auto &row : refused)
        EXPECT_THROW(CloudCrypto::keys(QStringLiteral("p"), row.kdf), CloudCrypto::BadBundle) << row.why;
}

namespace {

CloudCrypto::Keys keysOf(char fill)
{
    return CloudCrypto::Keys{QStringLiteral("auth"), key(fill), key(char(fill + 1)), key(char(fill + 2))};
}

// A bundle as devices of an earlier version sealed it under the wrap key.
QString versionOne(const QByteArray &document, const QByteArray &wrapKey)
{
    const QByteArray nonce = AssetCrypto::randomBytes(AssetCrypto::nonceSize);
    const QByteArray box = AssetCrypto::sealBytes(SecureBytes::copyOf(wrapKey), nonce, document,
                                                  QByteArray(CryptoLabels::accountBundle));
    return QString::fromStdString(nlohmann::json{{"c", CloudCrypto::base64Url(box).toStdString()},
                                                 {"n", CloudCrypto::base64Url(nonce).toStdString()},
                                                 {"v", 1}}
                                      .dump());
}

} // namespace

TEST(CloudCryptoTest, SealedBundlesOpenOnlyWithThePasswordForTheirAccountAndEpoch)
{
    const CloudCrypto::Keys keys = keysOf('k');
    const CloudCrypto::BundleContent content{key('\x05'), DeviceAnchor{QStringLiteral("d1d2d3d4"), key('s')}, {}};
    const QString first = CloudCrypto::sealBundle(QStringLiteral("a@b.c"), 3, content, keys.lock());
    const QString second = CloudCrypto::sealBundle(QStringLiteral("a@b.c"), 3, content, keys.lock());
    // A fresh one-time key each time: every bundle has a key of its own.
    EXPECT_NE(nlohmann::json::parse(first.toStdString())["epk"], nlohmann::json::parse(second.toStdString())["epk"]);
    const auto info = CloudCrypto::bundleInfo(first);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 2);
    EXPECT_EQ(info->epoch, 3);
    EXPECT_EQ(info->fingerprint, CloudCrypto::fingerprint(key('\x05')));
    const auto opened = CloudCrypto::openBundle(first, QStringLiteral("a@b.c"), keys);
    EXPECT_EQ(opened.secret, content.secret);
    EXPECT_EQ(opened.publisher, content.publisher);
    // The lock seals but never opens; neither do another password's keys or another account.
    EXPECT_THROW(CloudCrypto::openBundle(first, QStringLiteral("a@b.c"), keysOf('x')), AssetCrypto::CryptoError);
    EXPECT_THROW(CloudCrypto::openBundle(first, QStringLiteral("x@b.c"), keys), AssetCrypto::CryptoError);

    // The clear part is bound: an epoch or fingerprint changed there does not open.
    const auto with = [&](const char *name, nlohmann::json value) {
        nlohmann::json changed = nlohmann::json::parse(first.toStdString());
        changed[name] = std::move(value);
        return QString::fromStdString(changed.dump());
    };
    EXPECT_THROW(CloudCrypto::openBundle(with("e", 4), QStringLiteral("a@b.c"), keys), AssetCrypto::CryptoError);
    EXPECT_THROW(CloudCrypto::openBundle(with("fp", "0000000000000000"), QStringLiteral("a@b.c"), keys),
                 AssetCrypto::CryptoError);
    for (const QString &bad : {with("v", 3), with("e", -1), with("fp", "ABC"), QStringLiteral("[1]")})
        EXPECT_FALSE(CloudCrypto::bundleInfo(bad)) << qPrintable(bad);
    EXPECT_THROW(CloudCrypto::openBundle(with("epk", "AAAA"), QStringLiteral("a@b.c"), keys), CloudCrypto::BadBundle);

    // Bundles of the earlier version still open with the wrap key, and only with it.
    const QString old = versionOne(CloudCrypto::keyBundle(key('\x05')), keys.wrapKey);
    EXPECT_EQ(CloudCrypto::bundleInfo(old)->version, 1);
    EXPECT_EQ(CloudCrypto::openBundle(old, QStringLiteral("a@b.c"), keys).secret, key('\x05'));
    EXPECT_THROW(CloudCrypto::openBundle(old, QStringLiteral("a@b.c"), keysOf('x')), AssetCrypto::CryptoError);

    // The lock reads back from its text; the wrap key's text is no lock.
    EXPECT_EQ(CloudCrypto::Lock::fromText(keys.lock().text()), keys.lock());
    EXPECT_FALSE(CloudCrypto::Lock::fromText(CloudCrypto::base64Url(keys.wrapKey)));

    EXPECT_THROW(CloudCrypto::keyFromBundle(CloudCrypto::keyBundle(QByteArray(31, 'a'))), CloudCrypto::BadBundle);
    EXPECT_THROW(CloudCrypto::keyFromBundle("{\"k\":5}"), CloudCrypto::BadBundle);
}

// Whoever had the password typed can seal a bundle in any device's name: the publisher's
// signature over the account, the epoch, the key and its own id is what shows who put it there,
// and it comes out of the bundle only where it verifies.
TEST(CloudCryptoTest, ABundleKeepsItsPublishersSignatureOnlyWhereItVerifies)
{
    const CloudCrypto::Keys keys = keysOf('k');
    const QByteArray seed = key('p');
    const DeviceAnchor anchor{QStringLiteral("d1d2d3d4"), *AssetCrypto::ed25519PublicKey(seed)};
    const QString account = QStringLiteral("a@b.c");
    const QString fingerprint = CloudCrypto::fingerprint(key('\x05'));
    const auto signedBy = [&](const QByteArray &by, const QString &forAccount, qint64 epoch, const QString &device) {
        return *AssetCrypto::ed25519Sign(by, CloudCrypto::publisherStatement(forAccount, epoch, fingerprint, device));
    };
    const struct
    {
        const char *what;
        QByteArray signature;
        bool kept;
    } cases[] = {
        {"its own", signedBy(seed, account, 7, anchor.device), true},
        {"none", QByteArray(), false},
        {"another device's key", signedBy(key('q'), account, 7, anchor.device), false},
        {"for another epoch", signedBy(seed, account, 6, anchor.device), false},
        {"for another account", signedBy(seed, QStringLiteral("x@b.c"), 7, anchor.device), false},
        {"in another device's name", signedBy(seed, account, 7, QStringLiteral("e1e2e3e4")), false},
    };
    for (const auto &c : cases) {
        const QString sealed = CloudCrypto::sealBundle(account, 7, {key('\x05'), anchor, c.signature}, keys.lock());
        const auto opened = CloudCrypto::openBundle(sealed, account, keys);
        EXPECT_EQ(opened.publisher, anchor) << c.what;
        EXPECT_EQ(opened.signature, c.kept ? c.signature : QByteArray()) << c.what;
    }
}

TEST(CloudCryptoTest, FingerprintBundlesReadOnlyTheirExactForm)
{
    const QByteArray secret = QByteArray(32, '\0');
    EXPECT_EQ(CloudCrypto::fingerprintBundle(secret, 4), QStringLiteral("{\"e\":4,\"fp\":\"66687aadf862bd77\",\"v\":0}"));
    EXPECT_EQ(CloudCrypto::bundleFingerprint(CloudCrypto::fingerprintBundle(secret, 4)),
              QStringLiteral("66687aadf862bd77"));
    EXPECT_EQ(CloudCrypto::fingerprintEpoch(CloudCrypto::fingerprintBundle(secret, 4)), 4);
    // One of an earlier version carries no epoch.
    EXPECT_EQ(CloudCrypto::fingerprintEpoch(QStringLiteral("{\"fp\":\"66687aadf862bd77\",\"v\":0}")), 0);
    for (const QString &bad :
         {QStringLiteral("{\"fp\":\"66687AADF862BD77\",\"v\":0}"), QStringLiteral("{\"fp\":\"66687aadf862bd7\",\"v\":0}"),
          QStringLiteral("{\"fp\":\"66687aadf862bd777\",\"v\":0}"), QStringLiteral("{\"fp\":\"66687aadf862bd77\",\"v\":1}"),
          QStringLiteral("{\"fp\":\"66687aadf862bd77\"}"), QStringLiteral("not json"),
          CloudCrypto::sealBundle(QStringLiteral("a@b.c"), 1, {secret, std::nullopt, {}}, keysOf('k').lock())})
        EXPECT_EQ(CloudCrypto::bundleFingerprint(bad), std::nullopt) << qPrintable(bad);
}

TEST(CloudCryptoTest, NoncePairHashesTheRawText)
{
    const auto [raw, hashed] = CloudCrypto::oauthNonce();
    EXPECT_EQ(raw.size(), 43);
    EXPECT_EQ(hashed.size(), 64);
    EXPECT_EQ(hashed, QString::fromLatin1(AssetCrypto::sha256(raw.toUtf8()).toHex()));
    EXPECT_EQ(CloudCrypto::hexPairs(QByteArray("\x0a\xff", 2)), (QStringList{"0a", "ff"}));
    EXPECT_EQ(CloudCrypto::newSalt().size(), 22);
}
