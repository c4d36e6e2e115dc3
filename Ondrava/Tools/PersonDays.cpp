/*
 * Derives a person's next birthday and age from the stored birth fields, for solar and lunar dates
 * alike.
 */
#include "PersonDays.h"

#include "LunarCalendar.h"
#include "Person.h"

std::optional<Day> nextBirthday(const Person &person, const Day &today)
{
    if (!person.birthMonth() || !person.birthDay())
        return std::nullopt;
    return nextBirthday(today, *person.birthMonth(), *person.birthDay(), person.lunarBirthday());
}

std::optional<qint64> personAge(const Person &person, const Day &day)
{
    const auto birthYear = person.birthYear();
    if (!birthYear)
        return std::nullopt;
    // A missing month or day counts as 1, so someone with only a birth year turns a year older on
    // the first day of the year.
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
        const auto birthday = lunarToSolarOrLastDay(year, month, birthDay);
        before = birthday && day < *birthday;
    }
    // Born 1990-05-10, on 2024-05-09: 2024 - 1990 - 1 = 33. Days before the birth come out
    // negative and give no age.
    const qint64 age = year - *birthYear - (before ? 1 : 0);
    return age >= 0 ? std::optional<qint64>(age) : std::nullopt;
}
