#pragma once

#include "Day.h"
#include "LunarCalendar.h"
#include "Reminder.h"

#include <QString>

#include <cmath>
#include <limits>
#include <optional>

class Person;

// Day rules of records that the home screen, the upcoming list and the card intents share.
namespace ShellDates {

enum class DocLevel { none, ok, soon, urgent, expired };

using ::LunarDate;

// The next due day on or after today, or none for a one-off day in the past.
std::optional<Day> nextOccurrence(const Day &today, const Day &day, Repeat repeat);
// Level and signed day count of a document's expiry.
std::pair<DocLevel, qint64> docLevel(const Day &today, const QString &type, const std::optional<Day> &expiry);
// The next day on or after today on which the lunar month and day fall.
std::optional<Day> nextLunarDate(const Day &today, int month, int day);
std::optional<LunarDate> solarToLunar(const Day &day);
// Month and day in this year, or the 28th when the date does not exist (29 February).
Day solarBirthdayIn(qint64 year, int month, int day);
// The next birthday of a person on or after today; none without month or day.
std::optional<Day> nextBirthday(const Day &today, int month, int day, bool lunar);
std::optional<Day> nextBirthday(const Person &person, const Day &today);
// Age reached on that day; lunar birthdays count lunar years.
std::optional<qint64> ageOn(const Day &day, std::optional<int> birthYear, bool lunar);

// "3月5日"
QString monthDayText(const Day &day);
// "2024-03-05"
QString isoText(const Day &day);
// "已过期 40 天", "今天到期", "还有 3 天" in the interface language.
QString expiryCountdownText(qint64 days);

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
