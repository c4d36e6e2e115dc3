/*
 * Checks how family invite links are read and written, how scanned texts are told apart, and how
 * engine failures turn into outcomes for the screens. No scene is loaded; the functions are called
 * directly. The link tests share one fixed key in several spellings, so a link built by `link` can
 * be compared with what `parse`, `fromLink` and `recognise` make of it. Tests that compare Chinese
 * texts override the language first.
 */
#include "FamilyError.h"
#include "FamilyInvite.h"
#include "FamilySyncScreenEngine.h"

#include "AppLanguage.h"
#include "LinkPairing.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// 32 bytes counting up from 0, so a key that was shortened, shifted or reordered in parsing
// compares unequal.
const QByteArray secret = QByteArray::fromHex("000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0");
// Base64url of `secret` without padding, and its standard form.
const QString key = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");
// 32 bytes take 43 base64 characters, and one "=" pads them to 44.
const QString standardKey = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");

} // namespace

// Which texts are invites, and what name they carry.
TEST(FamilyInviteTest, LinksParseOnlyWhenWellFormed)
{
    struct Case
    {
        // `name` is compared only when `invite` is true; for refused texts it is ignored.
        QString text;
        bool invite;
        QString name;
    };
    // Already a complete invite without a name, so cases about names only append to it.
    const QString base = QStringLiteral("ondrava://family?v=1&k=") + key;
    // Each 熊 is three UTF-8 bytes and so nine characters once percent-encoded: 3000 of them make
    // 27000 characters, over the limit for a link, while 300 make 2700 and are only cut. The 3000
    // plain "x" also stay under the limit.
    const QString longName = QString(3000, u'熊');
    // In the name cases `%C2%85` is the control character U+0085, which goes the same way as the
    // ASCII ones, and `%25%40%251` decodes to `%@%1`, which must not be taken for a placeholder.
    // In the key cases 42 characters hold only 31 whole bytes, and the full key with "AA" added is
    // too long; neither may be cut or filled up to fit.
    const Case cases[] = {
        {base + QStringLiteral("&n=%E7%86%8A%E5%AE%B6"), true, QStringLiteral("熊家")},
        {QStringLiteral(" \n") + base + QStringLiteral("&n=a\t\r\n"), true, QStringLiteral("a")},
        {QStringLiteral("ondrava://family?n=x&k=") + key + QStringLiteral("&v=1&extra=2"), true, QStringLiteral("x")},
        {base, true, QString()},
        {base + QStringLiteral("&n"), true, QString()},
        {base + QStringLiteral("&n=%20%20"), true, QStringLiteral("  ")},
        {base + QStringLiteral("&n=a&n=b"), true, QStringLiteral("a")},
        // Links longer than 8192 are none; names are cut to 20 characters and lose control
        // characters; "%@" stays text.
        {base + QStringLiteral("&n=") + QString::fromLatin1(QUrl::toPercentEncoding(longName)), false, {}},
        {base + QStringLiteral("&n=") + QString(3000, u'x'), true, QString(20, u'x')},
        {base + QStringLiteral("&n=") + QString::fromLatin1(QUrl::toPercentEncoding(QString(300, u'熊'))), true, QString(20, u'熊')},
        {base + QStringLiteral("&n=a%00b%0Ac%1Bd%C2%85e"), true, QStringLiteral("abcde")},
        {base + QStringLiteral("&n=%25%40%251"), true, QStringLiteral("%@%1")},
        // Padding and the standard alphabet are accepted.
        {QStringLiteral("ondrava://family?v=1&k=") + standardKey, true, QString()},
        {QStringLiteral("ondrava://family?v=1&k=") + QString(key).replace(u'_', u'/').replace(u'-', u'+'), true, QString()},
        // Scheme and host as written; version 1 only, the first "v" counts.
        {QStringLiteral("Ondrava://family?v=1&k=") + key, false, {}},
        {QStringLiteral("ondrava://Family?v=1&k=") + key, false, {}},
        {QStringLiteral("ondrava://familyx?v=1&k=") + key, false, {}},
        {QStringLiteral("ondrava://pair?v=1&k=") + key, false, {}},
        {QStringLiteral("https://family?v=1&k=") + key, false, {}},
        {QStringLiteral("ondrava://family?k=") + key, false, {}},
        {QStringLiteral("ondrava://family?v&k=") + key, false, {}},
        {QStringLiteral("ondrava://family?v=&k=") + key, false, {}},
        {QStringLiteral("ondrava://family?v=2&k=") + key, false, {}},
        {QStringLiteral("ondrava://family?v=2&v=1&k=") + key, false, {}},
        {QStringLiteral("ondrava://family?v=1&v=2&k=") + key, true, {}},
        // "k": 32 bytes exactly, of the two alphabets only.
        {QStringLiteral("ondrava://family?v=1"), false, {}},
        {QStringLiteral("ondrava://family?v=1&k="), false, {}},
        {QStringLiteral("ondrava://family?v=1&k=") + key.left(42), false, {}},
        {QStringLiteral("ondrava://family?v=1&k=") + key.left(41), false, {}},
        {QStringLiteral("ondrava://family?v=1&k=") + key + QStringLiteral("AA"), false, {}},
        {QStringLiteral("ondrava://family?v=1&k=") + key.left(42) + u'.', false, {}},
        {QStringLiteral("ondrava://family?v=1&k=") + key.left(20) + QStringLiteral("%20") + key.mid(21), false, {}},
        {QStringLiteral("ondrava://family?v=1&k=") + key + QStringLiteral("==="), false, {}},
        {QString(), false, {}},
        {QStringLiteral("熊家"), false, {}},
    };
    for (const Case &c : cases) {
        // Shortened because one of the links is tens of thousands of characters long.
        SCOPED_TRACE(c.text.left(120).toStdString());
        const auto parsed = FamilyInviteRoute::parse(c.text);
        // Fatal, because the lines below read the parsed value.
        ASSERT_EQ(parsed.has_value(), c.invite);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->first, secret);
        EXPECT_EQ(parsed->second, c.name);
    }
}

// A built link parses back to the same keys and name, whatever the name holds.
TEST(FamilyInviteTest, BuiltLinksParseBack)
{
    // The names hold characters that mean something in a link ("&", "#", "%", "+", "=") and spaces
    // at the ends, all of which must survive. The family emoji contains zero-width joiners, which
    // are not control characters and must not be stripped as such. All stay within 20 characters,
    // since longer names are cut in parsing and would not come back whole.
    for (const QString &name : {QString(), QStringLiteral("熊家"), QStringLiteral(" 熊 家 "), QStringLiteral("a&n=b#c"),
                                QStringLiteral("100%"), QStringLiteral("%@ %1 +/="), QStringLiteral("👨‍👩‍👧 家")}) {
        SCOPED_TRACE(name.toStdString());
        const QString link = FamilyInviteRoute::link(secret, name);
        // Fixes the order of the parameters, and that "n" is written even for an empty name.
        EXPECT_TRUE(link.startsWith(QStringLiteral("ondrava://family?v=1&k=") + key + QStringLiteral("&n=")));
        const auto parsed = FamilyInviteRoute::parse(link);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->first, secret);
        EXPECT_EQ(parsed->second, name);
    }
    // A key of 31 bytes gives an empty text rather than a link that `parse` would refuse.
    EXPECT_EQ(FamilyInviteRoute::link(secret.left(31), QStringLiteral("x")), QString());
    // Every parse is a new route.
    const QString link = FamilyInviteRoute::link(secret, QStringLiteral("熊家"));
    // Ids differ even for the same link, so a second opening can be told from the first.
    EXPECT_NE(FamilyInviteRoute::fromLink(link)->id, FamilyInviteRoute::fromLink(link)->id);
    // The code a link stands for is one text however its key was spelled.
    const QString padded = QStringLiteral("ondrava://family?v=1&k=") + QString::fromLatin1(secret.toBase64());
    // The padded standard spelling went in, and the unpadded URL-safe one comes out.
    EXPECT_EQ(FamilyInviteRoute::fromLink(padded)->code(), key);
}

// What the joining screen does with what the scanner or the link field read.
TEST(FamilyInviteTest, ScannedTextsAreSortedOut)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    // The key is the same well-formed one as in the invites, so only the host makes this text
    // foreign.
    const QString pairing = QStringLiteral("ondrava://pair?v=1&k=") + key;
    const QString device = QStringLiteral("ondrava://link?v=1&c=00112233445566778899aabbccddeeff&p=") + key
        + QStringLiteral("&t=1700000000");
    // No text at all is `nothing`, while the empty string further down is a text that was read and
    // not recognised, hence `foreign`.
    EXPECT_EQ(FamilyScan::recognise(std::nullopt).kind, FamilyScan::Kind::nothing);
    const FamilyScan invite = FamilyScan::recognise(FamilyInviteRoute::link(secret, QString()));
    EXPECT_EQ(invite.kind, FamilyScan::Kind::invite);
    ASSERT_TRUE(invite.route);
    // A missing name does not stop a link from being an invite; the route just carries an empty
    // one.
    EXPECT_EQ(invite.route->name, QString());
    EXPECT_EQ(FamilyScan::recognise(device).kind, FamilyScan::Kind::addDevice);
    // A link with a circle's own secret is no link of this program's any more.
    EXPECT_EQ(FamilyScan::recognise(pairing).kind, FamilyScan::Kind::foreign);
    EXPECT_EQ(FamilyScan::recognise(QStringLiteral("ondrava://family?v=2&k=") + key).kind, FamilyScan::Kind::foreign);
    EXPECT_EQ(FamilyScan::recognise(QStringLiteral("https://example.com")).kind, FamilyScan::Kind::foreign);
    EXPECT_EQ(FamilyScan::recognise(QString()).kind, FamilyScan::Kind::foreign);
    EXPECT_EQ(FamilyScan::addDeviceText(), QStringLiteral("这是添加设备的二维码，不是家庭邀请。在这台电脑上打开二维码里的链接，岚朵会转到添加设备"));
}

// The family engine's refusals reach the join and claim screens as their kinds and texts.
TEST(FamilyInviteTest, EngineFailuresReadAsOutcomes)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    // Takes the error by value as its own type, so the exception pointer holds exactly that type,
    // as if the engine had thrown it.
    const auto outcome = [](auto error) { return FamilySyncScreenEngine::outcome(std::make_exception_ptr(error)); };
    const FamilyOutcome already = outcome(FamilyError::alreadyJoined(QStringLiteral("熊家")));
    EXPECT_EQ(already.kind, FamilyOutcome::alreadyJoined);
    EXPECT_EQ(already.message, FamilyError::alreadyJoined(QStringLiteral("熊家")).message());
    EXPECT_EQ(outcome(FamilyError::otherOwnDevice(QStringLiteral("李家"))).kind, FamilyOutcome::otherOwnDevice);
    const FamilyOutcome missing = outcome(FamilyError::noSuchPerson());
    EXPECT_EQ(missing.kind, FamilyOutcome::failed);
    EXPECT_EQ(missing.message, QStringLiteral("没有这个人"));
    // An exception that is no `FamilyError` must become a plain failure too, rather than escape to
    // the caller.
    EXPECT_EQ(outcome(std::runtime_error("x")).kind, FamilyOutcome::failed);
}
