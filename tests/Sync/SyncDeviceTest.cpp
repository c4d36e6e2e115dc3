/*
 * Checks how a device entry is built from loosely typed sync fields, how it survives a trip back
 * through them, and how entries and writers join into one list. Reading never fails here: a value
 * of the wrong type or range gives a default, and the caller's fallback id stands in for a missing
 * one.
 */
#include "SyncDevice.h"

#include "SyncValueShorthands.h"

#include <gtest/gtest.h>

namespace {
// Leaves the other fields at their defaults, so it also serves as the expected result of reading
// no fields.
SyncDevice named(const QString &id)
{
    SyncDevice d;
    d.device = id;
    return d;
}
} // namespace

TEST(SyncDeviceTest, ReadsWhatItCanAndDefaultsTheRest)
{
    const SyncDevice empty = SyncDevice::fromFields({}, QStringLiteral("fb"));
    EXPECT_EQ(empty, (named(QStringLiteral("fb"))));

    const struct
    {
        SyncValue removed;
        bool truthy;
    } flags[] = {
        {S("true"), true}, {S("1"), true}, {SyncValue::integer(1), true}, {SyncValue::floating(1.0), true},
        {SyncValue::boolean(true), true}, {S("TRUE"), false}, {SyncValue::integer(2), false}, {S("yes"), false},
    };
    for (const auto &f : flags)
        EXPECT_EQ(SyncDevice::fromFields({{QStringLiteral("removed"), f.removed}}, {}).removed, f.truthy);

    // Text is parsed as a number, so 1.5e3 gives 1500, and 12.9 is truncated to 12. 1e400
    // overflows a double and 1e300 overflows qint64; both give 0 instead of an undefined
    // conversion.
    const struct
    {
        SyncValue addedAt;
        qint64 expected;
    } times[] = {
        {S("1.5e3"), 1500}, {S("soon"), 0}, {SyncValue::boolean(true), 0}, {SyncValue::floating(12.9), 12},
        {S("1e400"), 0}, {SyncValue::floating(1e300), 0}, {S("77"), 77},
    };
    for (const auto &t : times)
        EXPECT_EQ(SyncDevice::fromFields({{QStringLiteral("addedAt"), t.addedAt}}, {}).addedAt, t.expected);

    for (const auto &device : {S(""), SyncValue::integer(5)})
        EXPECT_EQ(SyncDevice::fromFields({{QStringLiteral("device"), device}}, QStringLiteral("fb")).device,
                  QStringLiteral("fb"));

    // The fallback passed below is x, so equality also proves that the id d came from the fields.
    const SyncDevice full{QStringLiteral("d"), QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("p"),
                          QStringLiteral("a"), QStringLiteral("pk"), 5, true, false, QString()};
    EXPECT_EQ(full.fields().size(), 10);
    EXPECT_TRUE(full.fields().contains(QStringLiteral("removedBy")));
    EXPECT_EQ(SyncDevice::fromFields(full.fields(), QStringLiteral("x")), full);
}

TEST(SyncDeviceTest, DeviceListJoinsRosterAndWriters)
{
    const auto at = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s, Qt::UTC); };
    SyncDevice own = named(QStringLiteral("own"));
    SyncDevice gone = named(QStringLiteral("gone"));
    gone.removed = true;
    SyncDevice spaces = named(QStringLiteral("spaces"));
    spaces.name = QStringLiteral("  \t");
    spaces.addedAt = 1000;
    SyncDevice quiet = named(QStringLiteral("quiet"));
    quiet.name = QStringLiteral("Quiet");
    quiet.addedAt = 5000;
    const QList<SyncPeer> peers{
        {QStringLiteral("spaces"), at(100), {QStringLiteral("Desk"), {}, {}, {}}, true},
        {QStringLiteral("gone"), at(200), {}, true},
        {QStringLiteral("stranger"), at(50), {QStringLiteral("S"), {}, {}, {}}, true},
        {QStringLiteral("own"), at(300), {}, true},
    };
    // Own and removed devices drop out, even with a writer. The rest run from latest to earliest:
    // 100 s, 50 s, then quiet, which no writer matches and whose addedAt of 5000 ms gives 5 s.
    const auto list = deviceList({own, gone, spaces, quiet}, peers, QStringLiteral("own"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].id, QStringLiteral("spaces"));
    EXPECT_EQ(list[0].info.name, QStringLiteral("Desk"));
    EXPECT_EQ(list[1].id, QStringLiteral("stranger"));
    EXPECT_FALSE(list[1].registered);
    EXPECT_EQ(list[2].id, QStringLiteral("quiet"));
    EXPECT_EQ(list[2].seen, at(5));
}
