/*
 * Checks a clock whose stamps join milliseconds, a counter and a device id, so that they sort by
 * time and stay unique per device. The first tests cover a stamp's text and order, the later ones
 * how HLCClock moves on from its last stamp. The wall clock is passed in as a function, so each
 * test sets the time itself.
 */
#include "HLC.h"

#include <gtest/gtest.h>

// Fixed widths, 15 decimal digits and 4 hexadecimal ones, let plain text comparison order stamps
// by time and then by counter.
TEST(HLCTest, TextFormIsFixedWidthAndParsesBack)
{
    EXPECT_EQ(HLC({42, 0, QStringLiteral("d1")}).description(), QStringLiteral("000000000000042-0000-d1"));
    EXPECT_EQ(HLC({42, 255, QStringLiteral("d1")}).description(), QStringLiteral("000000000000042-00ff-d1"));
    EXPECT_EQ(HLC({42, 10, QStringLiteral("d1")}).description(), QStringLiteral("000000000000042-000a-d1"));

    const struct
    {
        const char *text;
        bool valid;
        quint64 ms;
        int counter;
        const char *device;
    } cases[] = {
        {"000000000000042-00ff-ab-cd", true, 42, 255, "ab-cd"},
        {"000000000000042-00FF-x", true, 42, 255, "x"},
        {"000000000000042--00ff-x", true, 42, 255, "x"},
        {"000000000000042-00ff--x", true, 42, 255, "-x"},
        {"+00000000000042-+0ff-x", true, 42, 255, "x"},
        {"000000000000042-00ff-", false, 0, 0, ""},
        {"000000000000042-00ff", false, 0, 0, ""},
        {"0000000000042-00ff-x", false, 0, 0, ""},
        {"000000000000042-0ff-x", false, 0, 0, ""},
        {"00000000000004x-00ff-x", false, 0, 0, ""},
        {"000000000000042-00fg-x", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseHLC(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->ms, c.ms);
            EXPECT_EQ(parsed->counter, c.counter);
            EXPECT_EQ(parsed->device, QString::fromUtf8(c.device));
        }
    }
}

// The counter decides before the device: 9 comes before 10 although z comes after a.
TEST(HLCTest, OrderFollowsTheText)
{
    const HLC a{100, 9, QStringLiteral("z")}, b{100, 10, QStringLiteral("a")};
    EXPECT_LT(a, b);
    EXPECT_LT(HLC({100, 1, QStringLiteral("a")}), HLC({100, 1, QStringLiteral("b")}));
    EXPECT_FALSE(a < a);
    EXPECT_LE(a, a);
    EXPECT_GT(b, a);
}

TEST(HLCTest, TickAndReceiveFollowTheWallClock)
{
    quint64 now = 200;
    // The wall clock, at 200, is ahead of the stored 100, so the tick takes its time and starts
    // the counter at 0.
    HLCClock clock(QStringLiteral("000000000000100-0005-own"), QStringLiteral("own"), [&] { return now; });
    EXPECT_EQ(clock.tick(), QStringLiteral("000000000000200-0000-own"));

    HLCClock behind(QStringLiteral("000000000000100-0005-old"), QStringLiteral("own"), [&] { return now; });
    // The lambdas hold now by reference, so this turns the wall clock back for the clocks already
    // made. At 90 it is behind the stored 100, so time stays at 100 and the counter goes from 5 to
    // 6.
    now = 90;
    EXPECT_EQ(behind.tick(), QStringLiteral("000000000000100-0006-own"));

    HLCClock received(QStringLiteral("000000000000100-0005-own"), QStringLiteral("own"), [&] { return now; });
    received.receive(*parseHLC(QStringLiteral("000000000000100-0007-other")));
    // The larger counter of the same millisecond is adopted, but the device stays the clock's own.
    // A smaller one, like the 3 below, changes nothing.
    EXPECT_EQ(received.last(), HLC({100, 7, QStringLiteral("own")}));
    EXPECT_EQ(received.tick(), QStringLiteral("000000000000100-0008-own"));
    received.receive(*parseHLC(QStringLiteral("000000000000100-0003-other")));
    EXPECT_EQ(received.last(), HLC({100, 8, QStringLiteral("own")}));

    // A far-future remote stamp is adopted; local stamps continue from it.
    received.receive(*parseHLC(QStringLiteral("900000000000000-0000-other")));
    EXPECT_EQ(received.tick(), QStringLiteral("900000000000000-0001-own"));
}

TEST(HLCTest, SpentCounterMovesToTheNextMillisecond)
{
    // ffff is the largest counter four digits can show. A fifth digit would break the fixed width,
    // so the time moves on to 101, ahead of the wall clock, and the counter starts again.
    HLCClock clock(QStringLiteral("000000000000100-ffff-own"), QStringLiteral("own"), [] { return quint64(100); });
    const HLC before = clock.last();
    const QString next = clock.tick();
    EXPECT_EQ(next, QStringLiteral("000000000000101-0000-own"));
    EXPECT_GT(*parseHLC(next), before);
}

TEST(HLCTest, FreshOrDamagedStoredValueStartsAtZero)
{
    // No stored value and an unreadable one are treated alike: last() is zero until the first tick
    // takes the wall time.
    for (const auto &stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("junk"))}) {
        HLCClock clock(stored, QStringLiteral("me"), [] { return quint64(1234); });
        EXPECT_EQ(clock.last(), HLC({0, 0, QStringLiteral("me")}));
        EXPECT_EQ(clock.tick(), QStringLiteral("000000000001234-0000-me"));
    }
}
