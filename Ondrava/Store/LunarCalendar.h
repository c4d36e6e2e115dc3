#pragma once

#include "Day.h"

#include <QString>
#include <QStringList>

#include <optional>

// A day of the Chinese lunar calendar. `year` is the Gregorian year in which that lunar year
// begins (the lunar new year of 2024 starts lunar year 2024).
struct LunarDate
{
    qint64 year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;

    bool operator==(const LunarDate &) const = default;
};

// The one home of the Chinese lunar calendar: lunar years 1901 to 2099 come from a table
// carried by the application, other years from ICU's Chinese calendar in Asia/Shanghai.
class LunarCalendar
{
public:
    // The lunar date of a Gregorian day; none when neither the table nor ICU can tell.
    static std::optional<LunarDate> fromSolar(const Day &day);
    // The Gregorian day of a lunar month and day in the lunar year that begins in `year`.
    // None for a day the month does not have (the 30th of a 29-day month), for numbers out of
    // range and for a leap month the year does not have.
    static std::optional<Day> toSolar(qint64 year, int month, int day, bool leap = false);
    // The same, but a 30th of a 29-day month gives the month's last day: where a birthday or
    // a birth on the 30th is kept in a year whose month is short.
    static std::optional<Day> toSolarOrLastDay(qint64 year, int month, int day, bool leap = false);
    // 29 or 30; none for a month the year does not have.
    static std::optional<int> monthLength(qint64 year, int month, bool leap = false);
    // The first Gregorian day on or after `today` on which the (ordinary) lunar month and
    // day fall; a 30th falls on the last day of a 29-day month, so no year skips it.
    static std::optional<Day> nextSolar(const Day &today, int month, int day);

    // ICU's answers, which serve the years outside the table.
    static std::optional<LunarDate> icuFromSolar(const Day &day);
    static std::optional<Day> icuToSolar(qint64 year, int month, int day);

    // 正, 二, …, 冬, 腊: month n is entry n − 1.
    static const QStringList &monthNames();
    // "正月", "闰四月"; empty outside 1 to 12.
    static QString monthText(int month, bool leap = false);
    // 初一 … 三十; empty outside 1 to 30.
    static QString dayText(int day);
    // "闰四月初八", "腊月三十".
    static QString dateText(const LunarDate &date);
};

std::optional<LunarDate> solarToLunar(qint64 year, int month, int day);
inline std::optional<LunarDate> solarToLunar(const Day &day) { return LunarCalendar::fromSolar(day); }
// Month m is always the ordinary month m, never the leap month of that number. None for a
// lunar day that does not exist.
std::optional<Day> lunarToSolar(qint64 year, int month, int day);
// The same, but the 30th of a 29-day month gives the month's last day.
std::optional<Day> lunarToSolarOrLastDay(qint64 year, int month, int day);
// The next day on or after `from` of a lunar month and day (the 30th on the last day of a
// 29-day month); `from` itself when none is found.
Day nextLunarDate(const Day &from, int month, int day);
// The next birthday on or after `from`; a solar 29 February falls on the 28th in a common
// year, a lunar 30th on the 29th where the month has 29 days. None for a month or day that
// no calendar has.
std::optional<Day> nextBirthday(const Day &from, int month, int day, bool lunar);
// Whether a lunar birthday on `day` falls on an earlier day than its own on `occurrence`
// (a 30th kept on the 29th).
bool lunarBirthdayMoved(const Day &occurrence, int day);
// Says so: "腊月只有 29 天，这次的生日在廿九" in the language given.
QString lunarBirthdayMovedText(int month, const QString &language);
// The age reached on a birthday `day`; lunar birthdays count lunar years.
std::optional<qint64> ageOn(const Day &day, std::optional<int> birthYear, bool lunar);

inline QString lunarMonthName(int month, bool leap) { return LunarCalendar::monthText(month, leap); }
inline QString lunarDayName(int day) { return LunarCalendar::dayText(day); }
// 小寒 … 冬至 on the day a solar term falls, for the years 1901 to 2100; none otherwise.
std::optional<QString> solarTermName(qint64 year, int month, int day);

// A birthday as text: "3月5日" / "Mar 5", lunar ones "农历八月十五" / "Lunar 8/15".
QString birthdayText(int month, int day, bool lunar, const QString &language);
