#include "LunarCalendar.h"

#include <gtest/gtest.h>

namespace {

Day day(qint64 y, int m, int d)
{
    return *Day::make(y, m, d);
}

} // namespace

TEST(LunarCalendar, SolarDaysReadAsLunarDates)
{
    struct Case
    {
        Day solar;
        LunarDate lunar;
        const char *text;
    };
    const Case cases[] = {
        {day(2024, 2, 10), {2024, 1, 1, false}, "正月初一"},
        {day(2024, 2, 9), {2023, 12, 30, false}, "腊月三十"},
        {day(2023, 3, 22), {2023, 2, 1, true}, "闰二月初一"},
        {day(2023, 3, 21), {2023, 2, 30, false}, "二月三十"},
        {day(2025, 1, 28), {2024, 12, 29, false}, "腊月廿九"},
        {day(2024, 9, 17), {2024, 8, 15, false}, "八月十五"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto lunar = LunarCalendar::fromSolar(c.solar);
        ASSERT_TRUE(lunar);
        EXPECT_EQ(*lunar, c.lunar);
        EXPECT_EQ(LunarCalendar::dateText(*lunar), QString::fromUtf8(c.text));
        EXPECT_EQ(LunarCalendar::toSolar(c.lunar.year, c.lunar.month, c.lunar.day, c.lunar.leap), c.solar);
    }
}

TEST(LunarCalendar, MissingDaysAndMonths)
{
    // The twelfth month of lunar 2024 has 29 days: it has no 30th, and the form that asks for
    // the last day by name gives its 29th.
    EXPECT_FALSE(LunarCalendar::toSolar(2024, 12, 30));
    EXPECT_FALSE(lunarToSolar(2024, 12, 30));
    EXPECT_EQ(LunarCalendar::toSolarOrLastDay(2024, 12, 30), day(2025, 1, 28));
    EXPECT_EQ(lunarToSolarOrLastDay(2024, 12, 30), day(2025, 1, 28));
    EXPECT_EQ(LunarCalendar::monthLength(2024, 12), 29);
    EXPECT_EQ(LunarCalendar::monthLength(2023, 12), 30);
    EXPECT_EQ(LunarCalendar::toSolar(2023, 12, 30), day(2024, 2, 9));
    // Lunar 2023's leap second month has 29 days.
    EXPECT_EQ(LunarCalendar::monthLength(2023, 2, true), 29);
    EXPECT_FALSE(LunarCalendar::toSolar(2023, 2, 30, true));
    EXPECT_EQ(LunarCalendar::toSolarOrLastDay(2023, 2, 30, true), day(2023, 4, 19));
    // Lunar 2024 has no leap second month; 2023 has one.
    EXPECT_FALSE(LunarCalendar::toSolar(2024, 2, 1, true));
    EXPECT_FALSE(LunarCalendar::monthLength(2024, 2, true));
    for (const auto &[y, m, d] : {std::tuple{2024, 0, 1}, {2024, 13, 1}, {2024, 1, 0}, {2024, 1, 31}, {5000000, 1, 1}}) {
        EXPECT_FALSE(LunarCalendar::toSolar(y, m, d)) << y << "-" << m << "-" << d;
        EXPECT_FALSE(LunarCalendar::toSolarOrLastDay(y, m, d)) << y << "-" << m << "-" << d;
    }
}

// Outside the table ICU answers, with the same rule for a missing 30th.
TEST(LunarCalendar, MissingDaysOutsideTheTable)
{
    int shortMonths = 0;
    for (qint64 year : {1890, 2150}) {
        for (int month = 1; month <= 12; ++month) {
            SCOPED_TRACE(QStringLiteral("%1-%2").arg(year).arg(month).toStdString());
            const auto length = LunarCalendar::monthLength(year, month);
            ASSERT_TRUE(length == 29 || length == 30);
            const auto last = LunarCalendar::toSolar(year, month, *length);
            ASSERT_TRUE(last);
            // The day after the last is the next month's first.
            const auto after = LunarCalendar::fromSolar(last->adding(1));
            ASSERT_TRUE(after);
            EXPECT_EQ(after->day, 1);
            EXPECT_EQ(LunarCalendar::toSolar(year, month, 30).has_value(), *length == 30);
            EXPECT_EQ(LunarCalendar::toSolarOrLastDay(year, month, 30), last);
            shortMonths += *length == 29;
        }
    }
    EXPECT_GT(shortMonths, 0);
}

TEST(LunarCalendar, NextSolarDayOfALunarDate)
{
    // 八月十五 after the festival of 2024 is the one of 2025 (6 October 2025).
    EXPECT_EQ(LunarCalendar::nextSolar(day(2024, 9, 17), 8, 15), day(2024, 9, 17));
    EXPECT_EQ(LunarCalendar::nextSolar(day(2024, 9, 18), 8, 15), day(2025, 10, 6));
    // In January the lunar year that holds today began the year before.
    EXPECT_EQ(LunarCalendar::nextSolar(day(2025, 1, 2), 12, 29), day(2025, 1, 28));
}

TEST(LunarCalendar, MonthAndDayTexts)
{
    EXPECT_EQ(LunarCalendar::monthText(1), u"正月");
    EXPECT_EQ(LunarCalendar::monthText(11), u"冬月");
    EXPECT_EQ(LunarCalendar::monthText(4, true), u"闰四月");
    EXPECT_EQ(LunarCalendar::monthText(13), QString());
    const std::pair<int, const char *> days[] = {{1, "初一"}, {10, "初十"}, {11, "十一"}, {20, "二十"},
                                                 {21, "廿一"}, {30, "三十"}, {0, ""}, {31, ""}};
    for (const auto &[n, text] : days)
        EXPECT_EQ(LunarCalendar::dayText(n), QString::fromUtf8(text)) << n;
    EXPECT_EQ(birthdayText(8, 15, true, QStringLiteral("zh")), u"农历八月十五");
    EXPECT_EQ(birthdayText(3, 5, false, QStringLiteral("zh")), u"3月5日");
}

TEST(LunarCalendar, TableRowsAndEdges)
{
    struct Case
    {
        Day solar;
        LunarDate lunar;
    };
    const Case cases[] = {
        {day(1901, 2, 19), {1901, 1, 1, false}},  {day(2024, 2, 9), {2023, 12, 30, false}},
        {day(2024, 2, 10), {2024, 1, 1, false}},  {day(2023, 3, 21), {2023, 2, 30, false}},
        {day(2023, 3, 22), {2023, 2, 1, true}},   {day(2023, 4, 20), {2023, 3, 1, false}},
        {day(2033, 12, 22), {2033, 11, 1, true}}, {day(2100, 1, 1), {2099, 11, 21, false}},
        {day(1903, 1, 29), {1903, 1, 1, false}},  {day(2099, 1, 21), {2099, 1, 1, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.solar.description().toStdString());
        EXPECT_EQ(solarToLunar(c.solar.year, c.solar.month, c.solar.day), c.lunar);
    }
    // Before the table: ICU answers, in the lunar year that began in 1900.
    const auto before = solarToLunar(1901, 2, 18);
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, (LunarDate{1900, 12, 30, false}));
}

TEST(LunarCalendar, LunarToSolarTakesTheOrdinaryMonth)
{
    EXPECT_EQ(lunarToSolar(2024, 8, 15), day(2024, 9, 17));
    EXPECT_EQ(lunarToSolar(2025, 8, 15), day(2025, 10, 6));
    EXPECT_EQ(lunarToSolar(2023, 2, 1), day(2023, 2, 20));
    // Lunar 2025's second month has 29 days.
    EXPECT_FALSE(lunarToSolar(2025, 2, 30));
    EXPECT_EQ(lunarToSolarOrLastDay(2025, 2, 30), day(2025, 3, 28));
    EXPECT_FALSE(lunarToSolar(2025, 13, 1));
    EXPECT_FALSE(lunarToSolar(2025, 1, 31));
    // Outside the table through ICU; far outside its range there is none.
    EXPECT_EQ(lunarToSolar(2150, 1, 1), LunarCalendar::icuToSolar(2150, 1, 1));
    EXPECT_TRUE(lunarToSolar(2150, 1, 1));
    EXPECT_FALSE(lunarToSolar(5'000'000, 1, 1));

    EXPECT_EQ(nextLunarDate(day(2024, 9, 18), 8, 15), day(2025, 10, 6));
    EXPECT_EQ(nextLunarDate(day(2024, 9, 17), 8, 15), day(2024, 9, 17));
    // A day 30 in a 29-day month falls on the month's last day, also for a birthday.
    EXPECT_EQ(nextBirthday(day(2025, 3, 1), 2, 30, true), day(2025, 3, 28));
}

TEST(LunarCalendar, NextSolarBirthday)
{
    EXPECT_EQ(nextBirthday(day(2025, 3, 1), 2, 29, false), day(2026, 2, 28));
    EXPECT_EQ(nextBirthday(day(2027, 12, 31), 2, 29, false), day(2028, 2, 29));
    EXPECT_EQ(nextBirthday(day(2025, 3, 5), 3, 5, false), day(2025, 3, 5));
    for (const auto &[m, d] : {std::pair{4, 31}, {2, 30}, {13, 1}, {0, 5}, {5, 0}})
        EXPECT_FALSE(nextBirthday(day(2025, 1, 1), m, d, false)) << m << "/" << d;
    EXPECT_FALSE(nextBirthday(day(2025, 1, 1), 1, 31, true));
}

TEST(LunarCalendar, SolarTerms)
{
    EXPECT_EQ(solarTermName(2000, 2, 4), u"立春");
    EXPECT_FALSE(solarTermName(2000, 2, 5));
    EXPECT_EQ(solarTermName(1901, 1, 6), u"小寒");
    EXPECT_EQ(solarTermName(1901, 1, 21), u"大寒");
    EXPECT_EQ(solarTermName(2100, 12, 22), u"冬至");
    EXPECT_FALSE(solarTermName(1900, 1, 6));
    EXPECT_FALSE(solarTermName(2101, 1, 5));
    EXPECT_FALSE(solarTermName(2000, 13, 1));
}

TEST(LunarCalendar, BirthdayTexts)
{
    EXPECT_EQ(birthdayText(8, 15, true, QStringLiteral("en")).contains(u"8/15"), true);
    EXPECT_EQ(birthdayText(3, 5, false, QStringLiteral("en")), u"Mar 5");
    EXPECT_EQ(lunarMonthName(4, true), u"闰四月");
    EXPECT_EQ(lunarMonthName(0, false), QString());
}

// Every day of the table reads back to itself; the months against an independent reference
// are checked in LunarReferenceTest.
TEST(LunarCalendar, TableDaysRoundTrip)
{
    QStringList disagreements;
    const qint64 last = day(2100, 12, 31).dayNumber();
    for (qint64 n = day(1901, 2, 19).dayNumber(); n <= last; ++n) {
        const Day solar = Day::fromDayNumber(n);
        const auto table = LunarCalendar::fromSolar(solar);
        if (!table || LunarCalendar::toSolar(table->year, table->month, table->day, table->leap) != solar)
            disagreements << solar.description();
    }
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(u' ').toStdString();
}
