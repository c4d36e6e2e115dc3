#pragma once

#include "Day.h"

#include <optional>

class Person;

// The Gregorian day of a lunar month and day in the lunar year that starts in `year`;
// a day 30 of a short month falls on its last day.
std::optional<Day> lunarToSolar(qint64 year, int month, int day);
// The next birthday on or after today, lunar ones as their Gregorian day; none without
// month or day.
std::optional<Day> nextBirthday(const Person &person, const Day &today);
// The age reached by that day; lunar birthdays count lunar years. None without a year.
std::optional<qint64> personAge(const Person &person, const Day &day);
