#pragma once

#include "Day.h"

#include <QString>

#include <optional>

// Readers of the dates and clock times that users and the model write. None of them reads
// the clock: callers pass today as Day::fromLocal(QDateTime::currentDateTime()).

struct ClockTime
{
    int hour = 0;   // 0-23
    int minute = 0; // 0-59

    friend bool operator==(const ClockTime &, const ClockTime &) = default;
};

struct MonthDay
{
    int month = 1;
    int day = 1;
    std::optional<qint64> year;

    friend bool operator==(const MonthDay &, const MonthDay &) = default;
};

struct DayAndTime
{
    Day day;
    int minuteOfDay = 0;

    friend bool operator==(const DayAndTime &, const DayAndTime &) = default;
};

// The first "14:30" or "9：05" anywhere in the text; morning and afternoon words are not read.
std::optional<ClockTime> parseClockTime(const std::optional<QString> &text);

// A birthday: "1990-05-03" with its year, "5月3日" or "5/3" without. Only dates that exist
// are answered; without a year, 29 February counts as one.
std::optional<MonthDay> parseMonthDay(const std::optional<QString> &text);

// "2024-03-10 14:30", "明天 8:00", "3月8日 19:00"; 09:00 when the text names no time.
std::optional<DayAndTime> parseDayAndTime(const std::optional<QString> &text, const Day &today);
