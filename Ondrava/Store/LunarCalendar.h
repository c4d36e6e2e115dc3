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

// The one home of the Chinese lunar calendar (ICU's "chinese" calendar at UTC) and of its
// Chinese month and day names.
class LunarCalendar
{
public:
    // The lunar date of a Gregorian day; none when the calendar cannot tell.
    static std::optional<LunarDate> fromSolar(const Day &day);
    // The Gregorian day of a lunar month and day in the lunar year that begins in `year`;
    // a day 30 of a 29-day month falls on its last day. None for numbers out of range.
    static std::optional<Day> toSolar(qint64 year, int month, int day, bool leap = false);
    // The first Gregorian day on or after `today` on which the (ordinary) lunar month and
    // day fall.
    static std::optional<Day> nextSolar(const Day &today, int month, int day);

    // 正, 二, …, 冬, 腊: month n is entry n − 1.
    static const QStringList &monthNames();
    // "正月", "闰四月"; empty outside 1 to 12.
    static QString monthText(int month, bool leap = false);
    // 初一 … 三十; empty outside 1 to 30.
    static QString dayText(int day);
    // "闰四月初八", "腊月三十".
    static QString dateText(const LunarDate &date);
};

// The names the interface code has always called.
inline const QStringList &lunarMonthNames() { return LunarCalendar::monthNames(); }
inline QString lunarDayName(int day) { return LunarCalendar::dayText(day); }

// A birthday as text; lunar ones read "农历…" in the given language.
QString birthdayText(int month, int day, bool lunar, const QString &language);
