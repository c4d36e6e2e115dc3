#pragma once

#include "Day.h"
#include "LunarCalendar.h"

#include <optional>

class Person;

// The next birthday on or after today, lunar ones as their Gregorian day; none without
// month or day.
std::optional<Day> nextBirthday(const Person &person, const Day &today);
// The age reached by that day; lunar birthdays count lunar years. None without a year.
std::optional<qint64> personAge(const Person &person, const Day &day);
