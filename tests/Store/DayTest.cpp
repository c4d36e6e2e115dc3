/*
 * Checks a calendar day type and the functions that read days and clock times from text, mostly
 * with tables of inputs and expected results. A day can be built in two ways: directly, with any
 * numbers, or through make(), which refuses dates that don't exist; several tests depend on that
 * difference. The parsers take "today" as an argument, so results don't change with the clock.
 * Each table row sets a trace, so a failure names its input.
 */
#include "DateParsing.h"
#include "Day.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace {

// Fills the fields without validation, unlike Day::make. The tests need this to build days such as
// month 13, day 40.
Day d(qint64 y, int m, int day)
{
    return Day{y, m, day};
}

// The reference day for most parser cases: 5 March is just past, 6 March is today itself.
const Day kToday = d(2024, 3, 6);

} // namespace

TEST(DayTest, DayNumbersRoundTrip)
{
    // Days are counted from 1 January 1970, which is 0, with negative numbers before it. The rows
    // around year 0 show that this year exists and follows year -1 directly.
    const struct
    {
        Day day;
        qint64 number;
    } cases[] = {
        {d(1970, 1, 1), 0},        {d(1969, 12, 31), -1},  {d(2024, 3, 5), 19787},
        {d(2000, 2, 29), 11016},   {d(1900, 3, 1), -25508}, {d(0, 3, 1), -719468},
        {d(-1, 12, 31), -719529},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.description().toStdString());
        EXPECT_EQ(c.day.dayNumber(), c.number);
        EXPECT_EQ(Day::fromDayNumber(c.number), c.day);
        // A day's date is its midnight in UTC, so day -1 gives -86,400,000 milliseconds.
        EXPECT_EQ(c.day.date().toMSecsSinceEpoch(), c.number * 86'400'000);
    }
}

TEST(DayTest, ValidatingInitialiser)
{
    // 1900 is divisible by 100 but not by 400 and so has no 29 February; 2000 has one. Negative
    // years are valid, but 1 January of the largest or smallest 64-bit year is refused, so the
    // year has bounds.
    const struct
    {
        qint64 y;
        int m, day;
        bool valid;
    } cases[] = {
        {2023, 2, 29, false}, {2024, 4, 31, false}, {2024, 13, 1, false}, {2024, 0, 10, false},
        {2024, 5, 0, false},  {2024, 2, 29, true},  {1900, 2, 29, false}, {2000, 2, 29, true},
        {2024, 12, 31, true}, {-44, 3, 15, true},   {std::numeric_limits<qint64>::max(), 1, 1, false},
        {std::numeric_limits<qint64>::min(), 1, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.day);
        const auto day = Day::make(c.y, c.m, c.day);
        EXPECT_EQ(day.has_value(), c.valid);
        if (day) {
            EXPECT_EQ(*day, d(c.y, c.m, c.day));
        }
    }
}

TEST(DayTest, OrderingTextAndArithmetic)
{
    EXPECT_LT(d(2024, 1, 31), d(2024, 2, 1));
    EXPECT_LT(d(2023, 12, 31), d(2024, 1, 1));
    // The year is padded to four digits.
    EXPECT_EQ(d(987, 1, 2).description(), "0987-01-02");

    EXPECT_EQ(d(2024, 2, 28).adding(1), d(2024, 2, 29));
    EXPECT_EQ(d(2023, 12, 31).adding(1), d(2024, 1, 1));
    EXPECT_EQ(d(2024, 3, 1).adding(-1), d(2024, 2, 29));
    // Very large steps are cut off: 5,000,000 and 3,000,000 days end on the same day.
    EXPECT_EQ(d(2024, 3, 5).adding(5'000'000), d(2024, 3, 5).adding(3'000'000));
    // The smallest 64-bit number has no positive counterpart, so it must be limited without being
    // negated first.
    EXPECT_EQ(d(2024, 3, 5).adding(std::numeric_limits<qint64>::min()), d(2024, 3, 5).adding(-3'000'000));

    EXPECT_EQ(d(2024, 2, 1).daysInMonth(), 29);
    EXPECT_EQ(d(2023, 2, 1).daysInMonth(), 28);
    EXPECT_EQ(d(2023, 1, 1).daysInMonth(), 31);
    EXPECT_EQ(d(2023, 4, 1).daysInMonth(), 30);
}

TEST(DayTest, TextsInBothLanguages)
{
    const Day tuesday = d(2024, 3, 5);
    EXPECT_EQ(tuesday.weekdayName("zh"), "周二");
    EXPECT_EQ(tuesday.weekdayName("en"), "Tue");
    EXPECT_EQ(tuesday.longText("zh"), "2024年3月5日");
    EXPECT_EQ(tuesday.longText("en"), "Mar 5, 2024");
    EXPECT_EQ(tuesday.shortText("zh"), "3月5日 周二");
    EXPECT_EQ(tuesday.shortText("en"), "Tue, Mar 5");
    EXPECT_EQ(tuesday.compactText("zh"), "3/5");
    EXPECT_EQ(tuesday.compactText("en"), "Mar 5");
    // Only "en" is English.
    EXPECT_EQ(tuesday.longText("fr"), "2024年3月5日");
    EXPECT_EQ(d(2024, 3, 10).weekdayName("zh"), "周日");
    // This is day -3. In C++ the remainder of a negative number is not positive, so weekdays
    // before 1970 need a correction that later ones don't.
    EXPECT_EQ(d(1969, 12, 29).weekdayName("en"), "Mon");
}

TEST(DayTest, UndecodableDatesNeverStopTheProgram)
{
    // Decoding does not validate: such days still answer something.
    const Day odd[] = {d(2024, 13, 40), d(2024, -5, 0), d(std::numeric_limits<qint64>::max(), 2, 31),
                       d(std::numeric_limits<qint64>::min(), std::numeric_limits<int>::min(),
                         std::numeric_limits<int>::max())};
    for (const Day &day : odd) {
        SCOPED_TRACE(day.description().toStdString());
        const qint64 n = day.dayNumber();
        // The odd day itself is no date, but its number leads back to one that make() accepts.
        EXPECT_TRUE(Day::make(Day::fromDayNumber(n).year, Day::fromDayNumber(n).month, Day::fromDayNumber(n).day));
        EXPECT_TRUE(day.date().isValid());
        // Even for month 13 or -5 the answer stays within the lengths a month can have, so callers
        // can use it as a range.
        EXPECT_GE(day.daysInMonth(), 28);
        EXPECT_LE(day.daysInMonth(), 31);
        EXPECT_FALSE(day.weekdayName("zh").isEmpty());
        EXPECT_FALSE(day.shortText("en").isEmpty());
        (void)day.adding(10);
        (void)day.localDate(24 * 60 * 3);
    }
    // Any 64-bit number must give a day whose year make() still accepts, even the extremes.
    EXPECT_TRUE(Day::make(Day::fromDayNumber(std::numeric_limits<qint64>::max()).year, 1, 1));
    EXPECT_TRUE(Day::make(Day::fromDayNumber(std::numeric_limits<qint64>::min()).year, 1, 1));
}

TEST(DayTest, LocalTimes)
{
    const Day day = d(2024, 3, 5);
    // The argument counts minutes from local midnight: 14 * 60 + 30 = 870 is 14:30.
    const QDateTime at = day.localDate(14 * 60 + 30);
    EXPECT_EQ(at.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(at.date(), QDate(2024, 3, 5));
    EXPECT_EQ(at.time(), QTime(14, 30));
    EXPECT_EQ(Day::fromLocal(at), day);
    // Minutes beyond one day roll over into the next.
    EXPECT_EQ(day.localDate(24 * 60 + 5).date(), QDate(2024, 3, 6));
    // Negative minutes count back from midnight, so -1 is 23:59 on the day before.
    EXPECT_EQ(day.localDate(-1).date(), QDate(2024, 3, 4));
    EXPECT_EQ(day.localDate(-1).time(), QTime(23, 59));
}

TEST(DayTest, JsonCoding)
{
    // The ordered type keeps keys as they were written, so this also fixes their order in the
    // text. Reading accepts any order, as the next case shows.
    const nlohmann::ordered_json ordered = d(2024, 3, 5);
    EXPECT_EQ(ordered.dump(), R"({"year":2024,"month":3,"day":5})");
    EXPECT_EQ(nlohmann::json::parse(R"({"day":5,"month":3,"year":2024})").get<Day>(), d(2024, 3, 5));
    // Not validated: numbers that form no date come back as they are.
    EXPECT_EQ(nlohmann::json::parse(R"({"year":2024,"month":13,"day":40})").get<Day>(), d(2024, 13, 40));

    // All of these are well-formed JSON, so it is the conversion to a day that must throw.
    // 4294967299 is 2^32 + 3 and would turn into month 3 if cut to 32 bits; 18446744073709551615
    // would become -1 as a signed 64-bit year.
    const char *refused[] = {
        R"({"year":2024,"month":3})",
        R"({"year":2024,"month":3.5,"day":5})",
        R"({"year":2024,"month":1e300,"day":5})",
        R"({"year":2024,"month":"3","day":5})",
        R"({"year":2024,"month":4294967299,"day":5})",
        R"({"year":18446744073709551615,"month":3,"day":5})",
        R"([2024,3,5])",
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)nlohmann::json::parse(text).get<Day>(), nlohmann::json::exception);
    }
}

TEST(DayTest, ParseRelativeWords)
{
    // The word must be the whole text apart from padding. Spaces, tabs and the ideographic space
    // are trimmed, a line break is not, so "今天\n" is refused.
    const struct
    {
        std::optional<QString> text;
        std::optional<Day> expected;
    } cases[] = {
        {QStringLiteral("今天"), kToday},
        {QStringLiteral("  今日 "), kToday},
        {QStringLiteral("\t明天\u3000"), d(2024, 3, 7)},
        {QStringLiteral("后天"), d(2024, 3, 8)},
        {QStringLiteral("昨天"), d(2024, 3, 5)},
        {QStringLiteral("今天下午"), std::nullopt},
        {QStringLiteral("今天\n"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>").toStdString());
        EXPECT_EQ(Day::parse(c.text, kToday), c.expected);
    }
}

TEST(DayTest, ParseDates)
{
    // A date with a year may stand inside a longer text, while a date without one, or in eight
    // digits, must fill it: "3月5日下午" is refused. A past month and day moves to next year, so 5
    // March becomes 2025. From 1 March 2024, 29 February stays in 2024 because 2025 has none; from
    // January 2023 it gives nothing, as the search doesn't go on to 2024.
    const struct
    {
        const char *text;
        Day today;
        std::optional<Day> expected;
    } cases[] = {
        {"2024年3月5日", kToday, d(2024, 3, 5)},
        {"2024-3-5", kToday, d(2024, 3, 5)},
        {"2024/03/05", kToday, d(2024, 3, 5)},
        {"2024.3.5", kToday, d(2024, 3, 5)},
        {"2024 年 3 月 5", kToday, d(2024, 3, 5)},
        {"会议 2024-03-05 下午", kToday, d(2024, 3, 5)},
        {"生日是1990年5月3日", kToday, d(1990, 5, 3)},
        {"20240305", kToday, d(2024, 3, 5)},
        {"２０２４-０３-０５", kToday, d(2024, 3, 5)},
        {"2024年\u30003月5日", kToday, d(2024, 3, 5)},
        {"2024030", kToday, std::nullopt},
        {"20240305\n", kToday, std::nullopt},
        {"20241305", kToday, std::nullopt},
        {"2023-02-29", kToday, std::nullopt},
        {"2024-13-40", kToday, std::nullopt},
        // Month and day: this year unless already past.
        {"3月5日", kToday, d(2025, 3, 5)},
        {"3-5", kToday, d(2025, 3, 5)},
        {"3/5", kToday, d(2025, 3, 5)},
        {"3月6日", kToday, d(2024, 3, 6)},
        {"12月1日", kToday, d(2024, 12, 1)},
        {"12 月 1", kToday, d(2024, 12, 1)},
        {"2月29日", d(2024, 3, 1), d(2024, 2, 29)},
        {"2月29日", d(2023, 1, 1), std::nullopt},
                {"4月31日", kToday, std::nullopt},
        {"13月1日", kToday, std::nullopt},
        {"3月5日下午", kToday, std::nullopt},
        {"下周三", kToday, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Day::parse(QString::fromUtf8(c.text), c.today), c.expected);
    }
}

TEST(DayTest, ParseClockTime)
{
    // The time may stand anywhere in the text, with a plain or full-width colon, but needs two
    // digits for the minutes, so "7:5" is refused. Words around it are ignored: "下午3:30" gives
    // 3:30, not 15:30.
    const struct
    {
        std::optional<QString> text;
        std::optional<ClockTime> expected;
    } cases[] = {
        {QStringLiteral("12:30"), ClockTime{12, 30}},
        {QStringLiteral("9：05"), ClockTime{9, 5}},
        {QStringLiteral("00:00"), ClockTime{0, 0}},
        {QStringLiteral("23:59"), ClockTime{23, 59}},
        {QStringLiteral("24:00"), std::nullopt},
        {QStringLiteral("10:60"), std::nullopt},
        {QStringLiteral("7:5"), std::nullopt},
        {QStringLiteral("下午3:30"), ClockTime{3, 30}},
        {QStringLiteral("明天 8:00 开会"), ClockTime{8, 0}},
        {QStringLiteral("三点"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>").toStdString());
        EXPECT_EQ(parseClockTime(c.text), c.expected);
    }
}

TEST(DayTest, ParseMonthDay)
{
    // The year is filled in only if the text has one. Without it 29 February is accepted, since
    // some years have that day; with 2023 it is refused, and the parser must not fall back to
    // reading just the month and day.
    const struct
    {
        std::optional<QString> text;
        std::optional<MonthDay> expected;
    } cases[] = {
        {QStringLiteral("1990-05-03"), MonthDay{5, 3, 1990}},
        {QStringLiteral("生日 1990年5月3日"), MonthDay{5, 3, 1990}},
        {QStringLiteral("5月3日"), MonthDay{5, 3, std::nullopt}},
        {QStringLiteral(" 5/3 "), MonthDay{5, 3, std::nullopt}},
        {QStringLiteral("2月29日"), MonthDay{2, 29, std::nullopt}},
        {QStringLiteral("2000-02-29"), MonthDay{2, 29, 2000}},
        // Dates that never were.
        {QStringLiteral("2024-13-40"), std::nullopt},
        {QStringLiteral("2023-02-29"), std::nullopt},
        {QStringLiteral("1990-00-10"), std::nullopt},
        {QStringLiteral("13-40"), std::nullopt},
        {QStringLiteral("4月31日"), std::nullopt},
        {QStringLiteral("0/5"), std::nullopt},
        // Neither the eight-digit form nor relative words.
        {QStringLiteral("20240305"), std::nullopt},
        {QStringLiteral("明天"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>").toStdString());
        EXPECT_EQ(parseMonthDay(c.text), c.expected);
    }
}

TEST(DayTest, ParseDayAndTime)
{
    // The second value is minutes from midnight, so 20:15 gives 20 * 60 + 15 = 1215. A day without
    // a usable time gets 540, which is 9:00; that also applies to "25:00". A time without a valid
    // day gives nothing. As with clock times, "下午2:05" stays 125 and isn't moved to the afternoon.
    const struct
    {
        std::optional<QString> text;
        std::optional<DayAndTime> expected;
    } cases[] = {
        {QStringLiteral("2024-03-10 14:30"), DayAndTime{d(2024, 3, 10), 870}},
        {QStringLiteral("2024年3月10日下午2:05"), DayAndTime{d(2024, 3, 10), 125}},
        {QStringLiteral("明天 8:00"), DayAndTime{d(2024, 3, 7), 480}},
        {QStringLiteral("明天"), DayAndTime{d(2024, 3, 7), 540}},
        {QStringLiteral("  明天   20：15 "), DayAndTime{d(2024, 3, 7), 1215}},
        {QStringLiteral("明天下午3点"), std::nullopt},
        {QStringLiteral("3月8日 19:00"), DayAndTime{d(2024, 3, 8), 1140}},
        {QStringLiteral("3月8日 25:00"), DayAndTime{d(2024, 3, 8), 540}},
        {QStringLiteral("2024-02-30 10:00"), std::nullopt},
        {QStringLiteral("14:30"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>").toStdString());
        EXPECT_EQ(parseDayAndTime(c.text, kToday), c.expected);
    }
}
