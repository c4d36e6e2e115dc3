#include "AssetSecrets.h"
#include "AssetService.h"
#include "TextCut.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

using SecretScrubber::Hit;

TEST(SecretScrubberTest, FindsSecretsAfterAKeywordAndASeparator)
{
    struct Case
    {
        QString text;
        QList<std::pair<QString, AssetFieldType>> hits;
    };
    const Case cases[] = {
        {QStringLiteral("我的密码是abc12345"), {{"abc12345", AssetFieldType::password}}},
        {QStringLiteral("API_KEY = sk-live-123"), {{"sk-live-123", AssetFieldType::apiKey}}},
        {QStringLiteral("2FA密钥：JBSWY3DPEHPK3PXP"), {{"JBSWY3DPEHPK3PXP", AssetFieldType::totp}}},
        {QStringLiteral("助记词: apple banana cherry"), {{"apple", AssetFieldType::secret}}},
        {QStringLiteral("密码是abc"), {}},
        {QStringLiteral("密码是什么来着"), {}},
        {QStringLiteral("password: reset123"), {}},
        {QStringLiteral("password: WRONGpass"), {}},
        {QStringLiteral("密码是“hunter22”吧"), {{"hunter22", AssetFieldType::password}}},
        {QStringLiteral("密码是abcd1234，pwd=qwerty99"),
         {{"abcd1234", AssetFieldType::password}, {"qwerty99", AssetFieldType::password}}},
        {QStringLiteral("mypassword=letmein1"), {{"letmein1", AssetFieldType::password}}},
        {QStringLiteral("今天天气不错：晴天"), {}},
        {QStringLiteral("私钥为0xdeadbeef"), {{"0xdeadbeef", AssetFieldType::secret}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto hits = SecretScrubber::scan(c.text);
        ASSERT_EQ(hits.size(), c.hits.size());
        for (qsizetype i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].secret, c.hits[i].first);
            EXPECT_EQ(hits[i].type, c.hits[i].second);
            EXPECT_EQ(c.text.mid(hits[i].start, hits[i].length), c.hits[i].first);
        }
    }
    EXPECT_EQ(SecretScrubber::scrub(QStringLiteral("密码是abcd1234，pwd=qwerty99")),
              QStringLiteral("密码是••••••，pwd=••••••"));
    EXPECT_EQ(SecretScrubber::scrub(QStringLiteral("没有秘密")), QStringLiteral("没有秘密"));
}

TEST(SecretScrubberTest, ScansAMegabyteInLinearTime)
{
    QString big;
    for (int i = 0; i < 60000; ++i)
        big += QStringLiteral("密码 : xx 密码是");
    QElapsedTimer timer;
    timer.start();
    SecretScrubber::scan(big);
    const qint64 small = std::max<qint64>(1, timer.elapsed());
    big = big.repeated(4).left(1 << 20);
    timer.restart();
    SecretScrubber::scan(big);
    EXPECT_LT(timer.elapsed(), small * 20 + 200);
}

TEST(PasswordTest, GeneratorKeepsEveryChosenClassAndLeavesOutLookalikes)
{
    const QRegularExpression lookalikes(QStringLiteral("[lIO01]"));
    for (int i = 0; i < 50; ++i) {
        const QString p = AssetSecrets::generatePassword(20, true, true, true);
        ASSERT_EQ(p.size(), 20);
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("[a-z]"))));
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("[A-Z]"))));
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("[2-9]"))));
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("[!@#$%^&*\\-_=+?]"))));
        EXPECT_FALSE(p.contains(lookalikes)) << p.toStdString();
    }
    EXPECT_EQ(AssetSecrets::generatePassword(2, true, true, true).size(), 4);
    EXPECT_TRUE(AssetSecrets::generatePassword(30, false, false, false).contains(QRegularExpression(QStringLiteral("^[a-z]{30}$"))));
}

TEST(PasswordTest, StrengthBitsAndClasses)
{
    struct Case
    {
        QString value;
        double bits;
        const char *cls;
    };
    const Case cases[] = {
        {"abcdefgh", 37.60, "weak"},
        {"abcde12345", 51.70, "fair"},
        {"aB3!aB3!aB3!", 78.66, "strong"},
        {"aB3!aB3!aB3!x", 85.21, "excellent"},
        {"12345678", 26.58, "weak"},
        {QStringLiteral("密码密码"), 4.0, "weak"},
        {QString(), 0.0, "weak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_NEAR(AssetSecrets::passwordStrength(c.value), c.bits, 0.01);
        EXPECT_EQ(AssetSecrets::strengthClass(c.value), QLatin1String(c.cls));
    }
    // Outside the Basic Multilingual Plane a character counts two UTF-16 units.
    EXPECT_NEAR(AssetSecrets::passwordStrength(QStringLiteral("😀")), 2 * std::log2(32), 0.001);
    EXPECT_EQ(StrengthLevels::fromScore(40.0), StrengthLevel::fair);
    EXPECT_EQ(StrengthLevels::fromScore(60.0), StrengthLevel::strong);
    EXPECT_EQ(StrengthLevels::fromScore(80.0), StrengthLevel::excellent);
    EXPECT_GT(AssetSecrets::passwordStrength(AssetSecrets::generatePassword(20, true, true, true)), 131.0);
    // The minimum length rule counts what a person sees as one character.
    EXPECT_EQ(characterCount(QStringLiteral("e\u0301👍🏽ab")), 4);
}

// RFC 6238, Appendix B: SHA-1, 8 digits, and the same codes cut to 6 digits.
TEST(TotpTest, ReproducesRfc6238)
{
    const QString secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"); // "12345678901234567890"
    const std::pair<qint64, const char *> vectors[] = {{59, "94287082"},         {1111111109, "07081804"},
                                                       {1111111111, "14050471"}, {1234567890, "89005924"},
                                                       {2000000000, "69279037"}, {20000000000, "65353130"}};
    for (const auto &[time, code] : vectors) {
        SCOPED_TRACE(time);
        EXPECT_EQ(AssetSecrets::totpCode(secret, time, 30, 8), QLatin1String(code));
        EXPECT_EQ(AssetSecrets::totpCode(secret, time, 30, 6), QLatin1String(code).right(6));
    }
    EXPECT_EQ(AssetSecrets::totpCode(QStringLiteral("gezd gnbv-gy3t qojq gezdgnbvgy3tqojq===="), 59, 30, 8),
              QStringLiteral("94287082"));
    for (const char *bad : {"GEZ1", "GEZ8", "GEZ0", "GEZ!", "   "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AssetSecrets::totpCode(QString::fromLatin1(bad), 59));
    }
    EXPECT_EQ(AssetSecrets::base32Decode(QStringLiteral("   ")), QByteArray());
    EXPECT_EQ(AssetSecrets::totpSecondsLeft(1200), 30);
    EXPECT_EQ(AssetSecrets::totpSecondsLeft(1199), 1);
}

TEST(AssetServiceTest, MatchesTheLongestFreeStandingAlias)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Outlook 主邮箱", "outlook"}, {"我的hotmail", "outlook"}, {"Google Gemini Pro", "gemini"},
        {"laws", nullptr},             {"gmail2", nullptr},        {"gmail-2", "google"},
        {"x", "x"},                    {" X ", "x"},               {"xbox", nullptr},
        {"微信号", "wechat"},          {"", nullptr},              {"  ", nullptr},
    };
    for (const auto &[text, id] : cases) {
        SCOPED_TRACE(text);
        const AssetService *found = AssetService::match(QString::fromUtf8(text));
        EXPECT_EQ(found ? found->id : QString(), id ? QString::fromLatin1(id) : QString());
    }
    EXPECT_EQ(AssetService::all().size(), 19);
    EXPECT_FALSE(AssetService::find(QStringLiteral("Outlook")));
    EXPECT_FALSE(AssetService::find(std::nullopt));
    EXPECT_EQ(AssetService::find(QStringLiteral("github"))->kind, AssetKind::developer);
}
