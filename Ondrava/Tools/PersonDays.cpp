#include "PersonDays.h"

#include "LunarCalendar.h"
#include "Person.h"


#include <cmath>
#include <memory>

namespace {

Day solarIn(qint64 year, int month, int day)
{
    if (const auto exact = Day::make(year, month, day))
        return *exact;
    // 29 February in a common year.
    return Day{year, month, std::min(day, Day{year, month, 1}.daysInMonth())};
}

} // namespace

std::optional<Day> lunarToSolar(qint64 year, int month, int day)
{
    return LunarCalendar::toSolar(year, month, day);
}

std::optional<Day> nextBirthday(const Person &person, const Day &today)
{
    const auto month = person.birthMonth();
    const auto day = person.birthDay();
    if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    if (!person.lunarBirthday()) {
        for (qint64 year = today.year; year <= today.year + 1; ++year) {
            const Day candidate = solarIn(year, *month, *day);
            if (candidate >= today)
                return candidate;
        }
        return std::nullopt;
    }
    return LunarCalendar::nextSolar(today, *month, *day);
}

std::optional<qint64> personAge(const Person &person, const Day &day)
{
    const auto birthYear = person.birthYear();
    if (!birthYear)
        return std::nullopt;
    const int month = person.birthMonth().value_or(1);
    const int birthDay = person.birthDay().value_or(1);
    qint64 year = day.year;
    bool before = day.month < month || (day.month == month && day.day < birthDay);
    if (person.lunarBirthday()) {
        const auto lunar = LunarCalendar::fromSolar(day);
        if (!lunar)
            return std::nullopt;
        year = lunar->year;
        // Compared as Gregorian days, so a day 30 kept on a 29-day month still counts.
        const auto birthday = lunarToSolar(year, month, birthDay);
        before = birthday && day < *birthday;
    }
    const qint64 age = year - *birthYear - (before ? 1 : 0);
    return age >= 0 ? std::optional<qint64>(age) : std::nullopt;
}
