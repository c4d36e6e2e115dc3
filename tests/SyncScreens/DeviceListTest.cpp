/*
 * Checks what the device list says about each device, which entries it leaves out and in which
 * order it shows the rest. The first tests call DeviceList's functions directly, the next ones
 * look at the rows SyncSectionModel::rowsFor() builds from plain data, and the last two run a
 * SyncSectionModel on FakeScreens. Ages are counted from the fixed now above the fixture, or from
 * the fakes' own time where a FakeScreens is used.
 */
#include "SyncScreensFakes.h"

#include "DeviceList.h"
#include "SyncSectionModel.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QTimeZone>

#include "AppLanguage.h"

#include <gtest/gtest.h>

namespace {

// A fixed moment in UTC keeps the expected ages independent of the machine's clock and time zone.
const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// Works in milliseconds, so ago(2592000.5) lies half a second beyond 30 days. A negative argument
// gives a time in the future.
QDateTime ago(double seconds)
{
    return now.addMSecs(qint64(-seconds * 1000));
}

// Keeps the order of the rows, so one comparison checks both which devices are listed and how they
// are sorted.
QStringList keys(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QStringLiteral("key")).toString();
    return out;
}

} // namespace

// The expected texts are Chinese, so each test holds a language override for as long as its
// fixture lives.
class DeviceListTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
};

TEST_F(DeviceListTest, RelativeTimesCutToWholeUnits)
{
    // Units are cut, never rounded: 3599 s is 59 minutes and 86399 s is 23 hours. A time 30 s
    // ahead, as from a device whose clock runs fast, reads as "just now" and not as a negative
    // age.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {59.9, "刚刚"},       {-30, "刚刚"},          {60, "1 分钟前"},    {3599, "59 分钟前"},
        {3600, "1 小时前"},   {86399, "23 小时前"},   {86400, "1 天前"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DeviceList::relativeTime(ago(c.seconds), now), QString::fromUtf8(c.text));
    }
    // 2592000 s is 30 × 86400. Exactly 30 days is still recent and half a second more is stale,
    // although both cut to 30 whole days, so the limit cannot be tested on the day count.
    EXPECT_EQ(DeviceList::lastSyncText(ago(2592000), now), QStringLiteral("30 天前同步过"));
    EXPECT_FALSE(DeviceList::isStale(ago(2592000), now));
    EXPECT_EQ(DeviceList::lastSyncText(ago(2592000.5), now), QStringLiteral("很久未同步"));
    EXPECT_TRUE(DeviceList::isStale(ago(2592000.5), now));
    // Written without a thousands separator.
    EXPECT_EQ(DeviceList::countText(1234), QStringLiteral("1234 条"));
}

TEST_F(DeviceListTest, NamesIconsAndDetails)
{
    // A device without a name is called by the first four characters of its id in upper case, or
    // by the whole id if that is shorter. A name that is present is shown as it stands, blanks
    // included.
    EXPECT_EQ(DeviceList::displayName(peer(QStringLiteral("ab12cd"), now, {})), QStringLiteral("设备 AB12"));
    EXPECT_EQ(DeviceList::displayName(peer(QStringLiteral("abc"), now, {})), QStringLiteral("设备 ABC"));
    EXPECT_EQ(DeviceList::displayName(peer(QStringLiteral("abc"), now, QStringLiteral(" 书房 "))), QStringLiteral(" 书房 "));
    EXPECT_EQ(DeviceList::platformIcon(QStringLiteral("ios")), QStringLiteral("iphone"));
    EXPECT_EQ(DeviceList::platformIcon(QStringLiteral("linux")), QStringLiteral("laptopcomputer"));
    // Platforms are matched by exact case, so "IOS" gets the same question mark as an empty
    // platform.
    EXPECT_EQ(DeviceList::platformIcon(QStringLiteral("IOS")), QStringLiteral("questionmark.circle"));
    EXPECT_EQ(DeviceList::platformIcon(QString()), QStringLiteral("questionmark.circle"));

    // A model equal to the name would only repeat it and is left out, so the subtitle starts with
    // the version. Once the version is empty and the model differs, the model takes that place.
    SyncPeer same = peer(QStringLiteral("p"), ago(120), QStringLiteral("X1"), QStringLiteral("X1"));
    EXPECT_EQ(DeviceList::peerSubtitle(same, now), QStringLiteral("版本 1.0 · 2 分钟前同步过"));
    same.info.app.clear();
    same.info.model = QStringLiteral("ThinkPad");
    EXPECT_EQ(DeviceList::peerSubtitle(same, now), QStringLiteral("ThinkPad · 2 分钟前同步过"));
    // With the model equal to the name and no version, nothing remains and the subtitle is empty.
    EXPECT_EQ(DeviceList::selfSubtitle({QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("linux"), {}}), QString());
}

TEST_F(DeviceListTest, FingerprintsTrimBlanksAndLowerCase)
{
    // The parts are joined as platform, model, name. Blanks and tabs around the model and name are
    // removed and both are lower-cased.
    EXPECT_EQ(DeviceList::fingerprint({QStringLiteral(" Den PC\t"), QStringLiteral("ThinkPad "), QStringLiteral("linux"), {}}),
              QStringLiteral("linux|thinkpad|den pc"));
    // A name of blanks only or an empty platform yields no fingerprint, so such devices are never
    // matched with one another.
    EXPECT_FALSE(DeviceList::fingerprint({QStringLiteral("   "), QStringLiteral("m"), QStringLiteral("linux"), {}}));
    EXPECT_FALSE(DeviceList::fingerprint({QStringLiteral("n"), QStringLiteral("m"), QString(), {}}));
    // The platform keeps its case, so "ios" and "IOS" count as different devices.
    EXPECT_NE(DeviceList::fingerprint({QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("ios"), {}}),
              DeviceList::fingerprint({QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("IOS"), {}}));
}

// Of two entries of one device the earlier is old; an entry under an id this device had
// before is old whenever seen; equal times or missing fingerprints make nothing old.
TEST_F(DeviceListTest, OldRecordsAreEntriesAnotherEntryReplaced)
{
    // "early" and "late" share a fingerprint after trimming and lower-casing, and 600 s against 60
    // s makes the first one old. The tie pair matches too but was seen at the same moment. The
    // blank pair differs in time but has no fingerprint.
    const QList<SyncPeer> peers = {
        peer(QStringLiteral("early"), ago(600), QStringLiteral("Pixel"), QStringLiteral("Pixel 8"), QStringLiteral("android")),
        peer(QStringLiteral("late"), ago(60), QStringLiteral("pixel "), QStringLiteral("PIXEL 8"), QStringLiteral("android")),
        peer(QStringLiteral("me-before"), now, QStringLiteral("书房的电脑"), QStringLiteral("thinkpad x1")),
        peer(QStringLiteral("tie-a"), ago(5), QStringLiteral("iPad"), QStringLiteral("iPad Air"), QStringLiteral("ios")),
        peer(QStringLiteral("tie-b"), ago(5), QStringLiteral("iPad"), QStringLiteral("iPad Air"), QStringLiteral("ios")),
        peer(QStringLiteral("blank-early"), ago(900), QStringLiteral("  "), QStringLiteral("M")),
        peer(QStringLiteral("blank-late"), ago(1), QStringLiteral("  "), QStringLiteral("M")),
    };
    // The empty self has no fingerprint, so "me-before" is found by its id alone. "gone" matches
    // no peer and does not turn up in the result.
    EXPECT_EQ(DeviceList::oldRecords(peers, {}, {QStringLiteral("me-before"), QStringLiteral("gone")}),
              (QSet<QString>{QStringLiteral("early"), QStringLiteral("me-before")}));
}

// What an earlier install of this device left: an entry with its platform, model and name
// (after trimming and lower-casing), however recently seen, and one under an id it had before.
// Neither is listed unless its removal is under way; the other devices are.
TEST_F(DeviceListTest, EntriesThisDeviceLeftBeforeAreNotListed)
{
    const SyncDeviceInfo self{QStringLiteral("书房的电脑"), QStringLiteral("ThinkPad X1"), QStringLiteral("linux"), {}};
    // "me-before" has another name, so only its former id gives it away. "phone" shares this
    // device's name, but its platform and model differ.
    const QList<SyncPeer> peers = {
        peer(QStringLiteral("reinstalled"), ago(30), QStringLiteral("书房的电脑 "), QStringLiteral("thinkpad x1")),
        peer(QStringLiteral("me-before"), ago(900), QStringLiteral("旧名字"), QStringLiteral("ThinkPad X1")),
        peer(QStringLiteral("phone"), ago(60), QStringLiteral("书房的电脑"), QStringLiteral("Pixel 8"), QStringLiteral("android")),
    };
    EXPECT_EQ(DeviceList::oldRecords(peers, self, {QStringLiteral("me-before")}),
              (QSet<QString>{QStringLiteral("reinstalled"), QStringLiteral("me-before")}));
    // The last member passes the former ids; without it, "me-before" would be listed like any
    // other device.
    const QVariantList rows = SyncSectionModel::rowsFor({self, peers, {}, {}, {}, true, {QStringLiteral("me-before")}}, now);
    EXPECT_EQ(keys(rows), (QStringList{u"self"_qs, u"phone"_qs}));
    // "reinstalled" still matches this device's fingerprint and is listed only because it is being
    // removed. No former ids are given here, so "me-before" counts as an ordinary device and comes
    // last, seen 900 s ago.
    const QVariantList removing =
        SyncSectionModel::rowsFor({self, peers, {QStringLiteral("reinstalled")}, {}, {}, true}, now);
    EXPECT_EQ(keys(removing), (QStringList{u"self"_qs, u"reinstalled"_qs, u"phone"_qs, u"me-before"_qs}));

    // This device without a fingerprint of its own makes none of them old.
    EXPECT_TRUE(DeviceList::oldRecords(peers, {QStringLiteral("  "), QStringLiteral("ThinkPad X1"), QStringLiteral("linux"), {}}, {})
                    .isEmpty());
}

TEST_F(DeviceListTest, RowsListThisDeviceFirstThenTheLatestSeen)
{
    const SyncDeviceInfo self{QStringLiteral("书房的电脑"), QStringLiteral("ThinkPad X1"), QStringLiteral("linux"), QStringLiteral("2.1")};
    // "new" replaces "old", which has the same fingerprint, so "old" gets no row. The rest are
    // sorted by age: b at 30 s, new at 60 s, then a and c, which tie at 300 s.
    const QList<SyncPeer> peers = {
        peer(QStringLiteral("old"), ago(600), QStringLiteral("Pixel"), QStringLiteral("Pixel 8"), QStringLiteral("android")),
        peer(QStringLiteral("a"), ago(300), QStringLiteral("A")),
        peer(QStringLiteral("b"), ago(30), QStringLiteral("B"), {}, QStringLiteral("linux"), false),
        peer(QStringLiteral("new"), ago(60), QStringLiteral("Pixel"), QStringLiteral("Pixel 8"), QStringLiteral("android")),
        peer(QStringLiteral("c"), ago(300), QStringLiteral("C")),
    };
    const QSet<QString> removing = {QStringLiteral("c")};
    const QHash<QString, QString> errors = {{QStringLiteral("c"), QStringLiteral("网络错误")},
                                            {QStringLiteral("a"), QStringLiteral("not shown")}};
    const QVariantList rows = SyncSectionModel::rowsFor({self, peers, removing, errors, QStringLiteral("self"), true}, now);
    EXPECT_EQ(keys(rows), (QStringList{u"self"_qs, u"b"_qs, u"new"_qs, u"a"_qs, u"c"_qs}));

    const QVariantMap me = rows[0].toMap();
    EXPECT_EQ(me[u"badge"_qs], QStringLiteral("这台设备"));
    EXPECT_EQ(me[u"subtitle"_qs], QStringLiteral("ThinkPad X1 · 版本 2.1"));
    EXPECT_TRUE(me[u"highlighted"_qs].toBool());
    // The false given for b marks it as not registered, which brings its own badge and a hint
    // explaining it.
    const QVariantMap b = rows[1].toMap();
    EXPECT_EQ(b[u"badge"_qs], QStringLiteral("未登记"));
    EXPECT_FALSE(b[u"hint"_qs].toString().isEmpty());
    const QVariantMap a = rows[3].toMap();
    EXPECT_TRUE(a[u"canRemove"_qs].toBool());
    EXPECT_FALSE(a[u"removalDetail"_qs].isValid()) << "an error of a device not being removed stays hidden";
    // While c is being removed its row is dimmed and offers no second removal. The stored error is
    // wrapped in a sentence saying that the attempt will be repeated by itself.
    const QVariantMap c = rows[4].toMap();
    EXPECT_TRUE(c[u"dim"_qs].toBool());
    EXPECT_FALSE(c[u"canRemove"_qs].toBool());
    EXPECT_EQ(c[u"removalDetail"_qs], QStringLiteral("上次没成功：网络错误，会自动重试"));

    // With the removal flag off no row offers it, not even those of other devices. The highlight
    // follows the given key, so it moves from "self" to "a".
    const QVariantList noRemoval = SyncSectionModel::rowsFor({self, peers, {}, {}, QStringLiteral("a"), false}, now);
    for (const QVariant &row : noRemoval) {
        EXPECT_FALSE(row.toMap()[u"canRemove"_qs].toBool());
        EXPECT_EQ(row.toMap()[u"highlighted"_qs].toBool(), row.toMap()[u"key"_qs] == u"a"_qs);
    }
}

// An old record being removed is listed, while the list still counts as having no other device.
TEST_F(DeviceListTest, AnOldRecordIsListedOnlyWhileBeingRemoved)
{
    FakeScreens screens;
    screens.engine.peerList = {peer(QStringLiteral("me-before"), screens.now, QStringLiteral("书房的电脑"), QStringLiteral("ThinkPad X1"))};
    // Being a former id is enough to keep the entry out of the rows.
    screens.engine.former = {QStringLiteral("me-before")};
    SyncSectionModel section;
    section.setServices(screens.services.get());
    EXPECT_EQ(keys(section.deviceRows()), QStringList{u"self"_qs});
    EXPECT_TRUE(section.noOtherDevices());
    screens.engine.removing = {QStringLiteral("me-before")};
    EXPECT_EQ(keys(section.deviceRows()), (QStringList{u"self"_qs, u"me-before"_qs}));
    // Two rows are shown now, yet there is still no other device, so this answer must not be
    // derived from the number of rows.
    EXPECT_TRUE(section.noOtherDevices());
    screens.engine.peerList << peer(QStringLiteral("other"), screens.now, QStringLiteral("Other"));
    EXPECT_FALSE(section.noOtherDevices());
}

// A finished join marks this device on the screens' board; the device list over the same
// screens takes the mark, whether it was already showing or comes on screen later.
TEST_F(DeviceListTest, TheDeviceListHighlightsThisDeviceAfterAJoin)
{
    for (const bool showingFirst : {true, false}) {
        SCOPED_TRACE(showingFirst ? "list showing" : "list shown after the join");
        FakeScreens screens;
        SyncSectionModel section;
        if (showingFirst)
            section.setServices(screens.services.get());
        screens.services->markJustJoined(QStringLiteral("devices"), QStringLiteral("self"));
        if (!showingFirst)
            section.setServices(screens.services.get());
        // Waits for the mark instead of comparing once, since it may reach the model only after
        // the calls above have returned.
        ASSERT_EVENTUALLY(section.highlight() == QStringLiteral("self"));
    }
}
