#pragma once

#include "Day.h"
#include "ReminderTriggers.h"

#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// Day rules of records that the home screen, the upcoming list and the card intents share.
namespace ShellDates {

// The shared date rules, under the names this namespace has always offered.
using ::ageOn;
using ::DocLevel;
using ::LunarDate;
using ::nextBirthday;
using ::nextLunarDate;
using ::nextOccurrence;
using ::solarToLunar;

// "3月5日"
QString monthDayText(const Day &day);
// "2024-03-05"
QString isoText(const Day &day);

// Trimmed relation when it is no word of the relation vocabulary, else the trimmed name.
bool isRelationWord(const QString &word);
QString personDisplayName(const QString &name, const QString &relation);
QString joinedNames(const QString &first, const QString &second);
// "尾号 1234"; none for an empty number.
std::optional<QString> numberTail(const QString &number);

// A double turned into an integer only when it is finite and fits; the fallback otherwise,
// since the plain conversion of such values is undefined behaviour.
template<typename Int>
Int checkedInteger(double value, Int fallback)
{
    if (!std::isfinite(value))
        return fallback;
    const double truncated = std::trunc(value);
    // Bounds are powers of two, exact as doubles; the upper one is exclusive.
    constexpr double lower = double(std::numeric_limits<Int>::min());
    constexpr double upper = std::numeric_limits<Int>::is_signed ? -lower
                                                                 : double(std::numeric_limits<Int>::max()) + 1.0;
    if (truncated < lower || truncated >= upper)
        return fallback;
    return Int(truncated);
}

} // namespace ShellDates
