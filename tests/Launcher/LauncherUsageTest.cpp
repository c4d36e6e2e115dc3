/*
 * Checks how app launches are counted, stored and turned into an order for search results.
 * Launches go through LauncherUsage into the settings under a key, and a second object built on
 * the same key shows what was really stored. A Snapshot pairs the entries with one point in time,
 * and both the scores and the recent list come from it. LauncherSearch::search takes such a
 * snapshot to order apps that match equally well.
 */
#include "AppDefaults.h"
#include "LauncherUsage.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Fixed and on a whole second, so ages come out exact and an added 500 ms shows whether fractions
// survive storage.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

InstalledApp app(const QString &id, const QString &name)
{
    InstalledApp a;
    a.id = id;
    a.name = name;
    a.keys = SearchKeys(name, {});
    return a;
}

class LauncherUsageTest : public OndravaTest
{
protected:
    const QString key = u"launcher.usage"_qs;
};

} // namespace

TEST_F(LauncherUsageTest, ScoresCountAndRecency)
{
    // The expected scores fit a count capped at 50 plus 3 points for each day left of seven,
    // fractions included: a is 10 + 3 * 5 = 25, b is 50 + 21 = 71, d is 0 + 3 * 5.5 = 16.5. After
    // eight days c has only its count.
    LauncherUsage::Snapshot snapshot{{{u"a"_qs, {10, now.addSecs(-2 * 86400)}},
                                      {u"b"_qs, {80, now}},
                                      {u"c"_qs, {3, now.addSecs(-8 * 86400)}},
                                      {u"d"_qs, {0, now.addSecs(-36 * 3600)}},
                                      {u"e"_qs, {4, std::nullopt}}},
                                     now};
    const struct { const char *id; double score; } cases[] = {
        {"a", 25}, {"b", 71}, {"c", 3}, {"d", 16.5}, {"e", 4}, {"unknown", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(snapshot.score(QString::fromLatin1(c.id)), c.score) << c.id;
    // Ordered by time alone: d comes before a despite its count of 0, and e is absent because it
    // has no time.
    EXPECT_EQ(snapshot.recent(8).join(u','), "b,d,a,c");
    EXPECT_EQ(snapshot.recent(2).join(u','), "b,d");
    EXPECT_TRUE(snapshot.recent(0).isEmpty());
}

TEST_F(LauncherUsageTest, RecordsRemovesFromRecentAndReadsBack)
{
    {
        LauncherUsage usage(appDefaults(), key);
        usage.record(u"org.gnome.Calendar"_qs, now.addMSecs(500));
        usage.record(u"org.gnome.Calendar"_qs, now.addMSecs(500));
        usage.record(u"firefox"_qs, now.addSecs(-60));
        // Clears the time but keeps the count, so firefox reads back as 1 without a time and its
        // next launch makes 2.
        usage.removeFromRecent(u"firefox"_qs);
        const QVariant written = appDefaults().value(key);
        usage.removeFromRecent(u"firefox"_qs); // no time left: nothing is written
        usage.removeFromRecent(u"unknown"_qs);
        EXPECT_EQ(appDefaults().value(key), written);
    }
    LauncherUsage again(appDefaults(), key);
    EXPECT_EQ(again.entries().value(u"org.gnome.Calendar"_qs), (LauncherUsage::Entry{2, now.addMSecs(500)}));
    EXPECT_EQ(again.entries().value(u"firefox"_qs), (LauncherUsage::Entry{1, std::nullopt}));
    EXPECT_EQ(again.snapshot(now).recent(8).join(u','), "org.gnome.Calendar");
    again.record(u"firefox"_qs, now);
    EXPECT_EQ(again.entries().value(u"firefox"_qs).count, 2);

    // The latest launch leads even within one millisecond or after the clock went back.
    LauncherUsage order(appDefaults(), u"launcher.order"_qs);
    order.record(u"editor"_qs, now);
    order.record(u"terminal"_qs, now);
    EXPECT_EQ(order.snapshot(now).recent(8).join(u','), "terminal,editor");
    // This time is an hour before terminal's, so sorting by the passed times alone would leave
    // terminal first.
    order.record(u"editor"_qs, now.addSecs(-3600));
    EXPECT_EQ(order.snapshot(now).recent(8).join(u','), "editor,terminal");

    // Seconds since 2001 as the stored time.
    appDefaults().setValue(key, QByteArray(R"({"x":{"count":12,"last":787000000.5}})"));
    LauncherUsage stored(appDefaults(), key);
    EXPECT_EQ(stored.entries().value(u"x"_qs).last,
              QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(787000000500));
}

TEST_F(LauncherUsageTest, DamagedDataStartsFromZero)
{
    // A count is required and must be a number; a time may be absent, but not of another type.
    for (const char *bad : {"[1]", R"({"x":{"count":"1"}})", R"({"x":{"last":3}})", R"({"x":1})",
                            R"({"x":{"count":1,"last":"soon"}})", "not json",
                            // Out of range: a time no clock reaches, a count below zero or past 64 bits.
                            R"({"x":{"count":1,"last":1e300}})", R"({"x":{"count":1,"last":-1e19}})",
                            R"({"x":{"count":-3}})", R"({"x":{"count":18446744073709551615}})"}) {
        appDefaults().setValue(key, QByteArray(bad));
        LauncherUsage usage(appDefaults(), key);
        EXPECT_TRUE(usage.entries().isEmpty()) << bad;
        usage.record(u"y"_qs, now);
        // Read through a new object while usage is still alive, so record must already have
        // replaced the damaged value.
        EXPECT_EQ(LauncherUsage(appDefaults(), key).entries().size(), 1) << bad;
    }
}

TEST_F(LauncherUsageTest, SearchOrdersByLevelThenUsageThenSortKey)
{
    const QList<InstalledApp> apps{app(u"wps"_qs, u"WPS Office"_qs), app(u"wx"_qs, u"微信"_qs),
                                   app(u"wc"_qs, u"WeChat"_qs), app(u"ww"_qs, u"Wireshark"_qs)};
    auto ids = [](const QList<InstalledApp> &list) {
        QStringList out;
        for (const InstalledApp &a : list)
            out << a.id;
        return out.join(u',');
    };
    // "w": three name prefixes by sort key, then 微信 by its pinyin.
    EXPECT_EQ(ids(LauncherSearch::search(apps, u"w"_qs, {{}, now})), "wc,ww,wps,wx");
    // Usage lifts an equally good match, never a better one.
    const LauncherUsage::Snapshot used{{{u"wps"_qs, {5, now}}, {u"wx"_qs, {50, now}}}, now};
    // wx scores 50 + 21 = 71 against 5 + 21 = 26 for wps, yet stays last because a pinyin prefix
    // ranks below a name prefix.
    EXPECT_EQ(ids(LauncherSearch::search(apps, u"w"_qs, used)), "wps,wc,ww,wx");
    EXPECT_EQ(ids(LauncherSearch::search(apps, u"  "_qs, used)), "");
}
