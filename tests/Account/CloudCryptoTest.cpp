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

TEST(CloudCryptoTest, SealedBundlesOpenOnlyUnderTheirKey)
{
    const QByteArray document = CloudCrypto::keyBundle(key('\x05'));
    EXPECT_EQ(document.size(), 51);
    const QString first = CloudCrypto::seal(document, key('k'));
    const QString second = CloudCrypto::seal(document, key('k'));
    EXPECT_NE(first, second);
    const auto parsed = nlohmann::json::parse(first.toStdString());
    EXPECT_EQ(parsed["c"].get<std::string>().size(), 90u);
    EXPECT_EQ(parsed["n"].get<std::string>().size(), 16u);
    EXPECT_TRUE(first.startsWith(QStringLiteral("{\"c\":")) && first.endsWith(QStringLiteral(",\"v\":1}")));
    EXPECT_EQ(CloudCrypto::open(first, key('k')), document);
    EXPECT_EQ(CloudCrypto::keyFromBundle(CloudCrypto::open(second, key('k'))), key('\x05'));
    EXPECT_THROW(CloudCrypto::open(first, key('x')), AssetCrypto::CryptoError);

    // An empty plaintext seals to the bare 16-byte tag and opens again.
    EXPECT_TRUE(CloudCrypto::open(CloudCrypto::seal({}, key('k')), key('k')).isEmpty());

    const auto with = [&](const char *name, nlohmann::json value) {
        nlohmann::json changed = parsed;
        changed[name] = std::move(value);
        return QString::fromStdString(changed.dump());
    };
    const QString shortBox = CloudCrypto::base64Url(QByteArray(15, 'c'));
    for (const QString &bad : {with("v", 2), with("v", "1"), with("n", "!!"), with("c", shortBox.toStdString()),
                               QStringLiteral("[1]"), CloudCrypto::fingerprintBundle(key('\x05'))})
        EXPECT_THROW(CloudCrypto::open(bad, key('k')), CloudCrypto::BadBundle) << qPrintable(bad);
    EXPECT_THROW(CloudCrypto::open(QStringLiteral("<html>"), key('k')), nlohmann::json::parse_error);

    EXPECT_THROW(CloudCrypto::keyFromBundle(CloudCrypto::keyBundle(QByteArray(31, 'a'))), CloudCrypto::BadBundle);
    EXPECT_THROW(CloudCrypto::keyFromBundle("{\"k\":5}"), CloudCrypto::BadBundle);
}

TEST(CloudCryptoTest, FingerprintBundlesReadOnlyTheirExactForm)
{
    const QByteArray secret = QByteArray(32, '\0');
    EXPECT_EQ(CloudCrypto::fingerprintBundle(secret), QStringLiteral("{\"fp\":\"66687aadf862bd77\",\"v\":0}"));
    EXPECT_EQ(CloudCrypto::bundleFingerprint(CloudCrypto::fingerprintBundle(secret)),
              QStringLiteral("66687aadf862bd77"));
    for (const QString &bad :
         {QStringLiteral("{\"fp\":\"66687AADF862BD77\",\"v\":0}"), QStringLiteral("{\"fp\":\"66687aadf862bd7\",\"v\":0}"),
          QStringLiteral("{\"fp\":\"66687aadf862bd777\",\"v\":0}"), QStringLiteral("{\"fp\":\"66687aadf862bd77\",\"v\":1}"),
          QStringLiteral("{\"fp\":\"66687aadf862bd77\"}"), QStringLiteral("not json"),
          CloudCrypto::seal(CloudCrypto::keyBundle(secret), key('k'))})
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
