#include "PersonDays.h"

#include "Person.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace {

// The Chinese calendar's extended year of the lunar year that begins in a Gregorian year.
constexpr qint64 kChineseYearOffset = 2637;
constexpr double kMillisPerDay = 86400000.0;

std::unique_ptr<icu::Calendar> chineseCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    return U_FAILURE(status) ? nullptr : std::move(calendar);
}

struct LunarDay
{
    qint64 year = 0; // Gregorian year in which that lunar year begins
    int month = 0;
    int day = 0;
};

std::optional<LunarDay> solarToLunar(const Day &day)
{
    auto calendar = chineseCalendar();
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(double(day.dayNumber()) * kMillisPerDay, status);
    LunarDay out;
    out.year = calendar->get(UCAL_EXTENDED_YEAR, status) - kChineseYearOffset;
    out.month = calendar->get(UCAL_MONTH, status) + 1;
    out.day = calendar->get(UCAL_DATE, status);
    return U_FAILURE(status) ? std::nullopt : std::optional<LunarDay>(out);
}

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
    if (month < 1 || month > 12 || day < 1 || day > 30 || year < 1 || year > 100000)
        return std::nullopt;
    auto calendar = chineseCalendar();
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, int(year + kChineseYearOffset));
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_IS_LEAP_MONTH, 0);
    calendar->set(UCAL_DATE, 1);
    const int last = calendar->getActualMaximum(UCAL_DATE, status);
    calendar->set(UCAL_DATE, std::min(day, last));
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Day::fromDayNumber(qint64(std::floor(millis / kMillisPerDay)));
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
    for (qint64 year = today.year - 1; year <= today.year + 1; ++year) {
        const auto candidate = lunarToSolar(year, *month, *day);
        if (candidate && *candidate >= today)
            return candidate;
    }
    return std::nullopt;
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
        const auto lunar = solarToLunar(day);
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
