/*
 * Compares version texts, sorts devices into outdated and current by platform, and words the
 * warning about an outdated one. Two tables of literal cases drive the first two tests, and the
 * filter for a whole list must agree with the check of a single device. The last test fixes the
 * language, since it compares finished sentences.
 */
#include "OutdatedPeers.h"

#include "AppLanguage.h"

#include <gtest/gtest.h>

namespace {

SyncPeer device(const QString &id, const QString &platform, const QString &app, const QString &name = {})
{
    SyncPeer peer;
    peer.id = id;
    peer.info.platform = platform;
    peer.info.app = app;
    peer.info.name = name;
    return peer;
}

} // namespace

TEST(OutdatedPeersTest, VersionsCompareByTheirNumberParts)
{
    struct Case
    {
        const char *a;
        const char *b;
        int order;
    };
    const Case cases[] = {
        {"1.5", "1.5.0", 0},
        {"1.5.0-beta", "1.5.0", 0},
        {"v1.6", "0.6", 0},          // a letter before the number makes that part 0
        {"1..5", "1.0.5", 0},
        {"2", "1.5.0", 1},
        {"1.4.9", "1.5.0", -1},
        {" 1.10 ", "1.9", 1},
        {"", "0", 0},
        {"99999999999999999999.1", "0.1", 0}, // too long for 64 bits
        {"١.٥", "0.0", 0},             // digits of another script
        {"1½.2", "0.2", 0},            // a fraction in the run is not a plain number
        {"18446744073709551615", "18446744073709551614", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int order = OutdatedPeers::compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Callers may rely on the sign alone, so any negative or positive result is folded to -1
        // or 1 before it is compared.
        EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.order);
    }
}

TEST(OutdatedPeersTest, OldDevicesByPlatformKeepTheirOrder)
{
    struct Case
    {
        const char *platform;
        const char *app;
        bool old;
    };
    // The minimum differs by platform: 1.1.0 is enough for ios, while macos at 1.4.9 is old. Case
    // counts in the name, as `iOS` at 1.2.0 is old. An empty or blank version is old too.
    const Case cases[] = {
        {"ios", "1.1.0", false},  {"ios", "1.0.9", true},    {"macos", "1.4.9", true}, {"macos", "1.5", false},
        {"iOS", "1.2.0", true},   {"android", "1.5.0", false}, {"ios", "", true},       {"macos", "   ", true},
        {"linux", "0.1.0", false}, {"linux", "", true},      {"linux", "0.0.9", true},
    };
    QList<SyncPeer> peers;
    QStringList expected;
    int n = 0;
    for (const Case &c : cases) {
        // Ids follow the table, so the expected list is d1, d2, d4, d6, d7, d9, d10 and a changed
        // order would show.
        const QString id = QStringLiteral("d%1").arg(n++);
        peers << device(id, QString::fromUtf8(c.platform), QString::fromUtf8(c.app));
        SCOPED_TRACE(std::string(c.platform) + " " + c.app);
        EXPECT_EQ(OutdatedPeers::isOutdated(peers.last()), c.old);
        if (c.old)
            expected << id;
    }
    QStringList got;
    for (const SyncPeer &peer : outdatedPeers(peers))
        got << peer.id;
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(outdatedPeers({}).isEmpty());
}

TEST(OutdatedPeersTest, WarningNamesTheDeviceAsTheListDoes)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    EXPECT_EQ(outdatedDeviceWarning(device(QStringLiteral("ab12cd34"), QStringLiteral("ios"), {}, QStringLiteral("小米的 iPad"))),
              QStringLiteral("你的『小米的 iPad』版本较旧，放进家庭前请先升级它。"));
    // Without a name the label comes from the id: the first four characters of ab12cd34, in
    // capitals.
    EXPECT_EQ(outdatedDeviceWarning(device(QStringLiteral("ab12cd34"), QStringLiteral("ios"), {})),
              QStringLiteral("你的『设备 AB12』版本较旧，放进家庭前请先升级它。"));
}
