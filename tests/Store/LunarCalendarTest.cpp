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
    // The twelfth month of lunar 2024 has 29 days: its 30th falls on the last day.
    EXPECT_EQ(LunarCalendar::toSolar(2024, 12, 30), day(2025, 1, 28));
    // Lunar 2024 has no leap second month; 2023 has one.
    EXPECT_FALSE(LunarCalendar::toSolar(2024, 2, 1, true));
    for (const auto &[y, m, d] : {std::tuple{2024, 0, 1}, {2024, 13, 1}, {2024, 1, 0}, {2024, 1, 31}, {0, 1, 1}})
        EXPECT_FALSE(LunarCalendar::toSolar(y, m, d)) << y << "-" << m << "-" << d;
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
