/*
 * Converts between Gregorian days and Chinese lunar dates, and answers birthday, age and
 * solar-term questions on top of that. For table years, an entry is unpacked into the new year's
 * day number and the month lengths, and dates are found by adding those lengths up. Where the
 * table gives no answer, ICU's Chinese calendar is asked, with noon in Shanghai as the instant
 * that stands for a day. Failure travels upwards as an empty optional, and a few of the outer
 * functions turn it into a default such as the start day or false.
 */
#include "LunarCalendar.h"

#include "AppLanguage.h"
#include "LunarTables.h"
#include "PlaceholderText.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// ICU's extended Chinese year of the lunar year that begins in a Gregorian year.
constexpr qint64 kChineseYearOffset = 2637;
// These bounds must match the 199 entries of lunarYearTable, since the year minus 1901 is used as
// the index without another check.
constexpr qint64 kFirstTableYear = 1901;
constexpr qint64 kLastTableYear = 2099;
constexpr double kMillisPerDay = 86400000.0;

// One unpacked table entry. Months are addressed by position, not by number, and a leap month
// takes a position of its own: with leapMonth 4, position 3 is month 4, position 4 is leap month 4
// and position 5 is month 5.
struct YearInfo
{
    qint64 newYear = 0; // day number
    int leapMonth = 0;
    quint64 monthBits = 0;

    int monthCount() const { return leapMonth ? 13 : 12; }
    int monthLength(int index) const { return (monthBits >> index) & 1 ? 30 : 29; }
    qint64 monthStart(int index) const
    {
        qint64 start = newYear;
        for (int i = 0; i < index; ++i)
            start += monthLength(i);
        return start;
    }
};

// An entry's upper bits count days from 1900-12-31, so 50 there would mean a new year on
// 1901-02-19. The masks 0xf and 0x1fff keep the four leap-month bits and the thirteen month-length
// bits apart.
std::optional<YearInfo> lunarYearInfo(qint64 year)
{
    if (year < kFirstTableYear || year > kLastTableYear)
        return std::nullopt;
    static const qint64 base = Day{1900, 12, 31}.dayNumber();
    const quint64 entry = lunarYearTable[size_t(year - kFirstTableYear)];
    return YearInfo{base + qint64(entry >> 17), int((entry >> 13) & 0xf), entry & 0x1fff};
}

// ICU calendars are not safe to share between threads; each use takes a clone under a lock
// held only for the copy.
std::unique_ptr<icu::Calendar> cloneOf(const icu::Calendar *prototype)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // A prototype that could not be created arrives here as null and leaves as null, so callers
    // test the clone before using it.
    return prototype ? std::unique_ptr<icu::Calendar>(prototype->clone()) : nullptr;
}

// Both prototypes are built once, on the first call. A failed creation is remembered as null too
// and is not tried again.
const icu::Calendar *shanghaiPrototype(bool chinese)
{
    static const auto make = [](const char *locale) -> icu::Calendar * {
        UErrorCode status = U_ZERO_ERROR;
        icu::Calendar *calendar = icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8("Asia/Shanghai")), icu::Locale(locale), status);
        if (U_FAILURE(status)) {
            delete calendar;
            return nullptr;
        }
        return calendar;
    };
    static const icu::Calendar *const chineseCalendar = make("zh_CN@calendar=chinese");
    static const icu::Calendar *const gregorianCalendar = make("en_US@calendar=gregorian");
    return chinese ? chineseCalendar : gregorianCalendar;
}

// 12:00 of a Gregorian day in Shanghai.
std::optional<UDate> shanghaiNoon(qint64 year, int month, int day)
{
    // The bound keeps the cast to int32_t below from changing the year.
    if (year < -100000 || year > 100000)
        return std::nullopt;
    auto calendar = cloneOf(shanghaiPrototype(false));
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The clone carries the prototype's time; without clearing, its milliseconds would survive, as
    // the call below sets nothing finer than seconds.
    calendar->clear();
    calendar->set(int32_t(year), month - 1, day, 12, 0, 0);
    const UDate time = calendar->getTime(status);
    return U_FAILURE(status) ? std::nullopt : std::optional<UDate>(time);
}

std::optional<Day> shanghaiDay(UDate time)
{
    auto calendar = cloneOf(shanghaiPrototype(false));
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(time, status);
    const int era = calendar->get(UCAL_ERA, status);
    const int year = calendar->get(UCAL_YEAR, status);
    const int month = calendar->get(UCAL_MONTH, status) + 1;
    const int day = calendar->get(UCAL_DATE, status);
    // ICU calls do nothing once the status holds an error, so one check after the last read covers
    // them all.
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU numbers years before the common era upwards from 1, while Day gets a continuous count: 1
    // BC becomes 0 and 2 BC becomes -1.
    return Day::make(era == icu::GregorianCalendar::BC ? 1 - year : year, month, day);
}

} // namespace

std::optional<LunarDate> LunarCalendar::icuFromSolar(const Day &day)
{
    const auto noon = shanghaiNoon(day.year, day.month, day.day);
    auto calendar = cloneOf(shanghaiPrototype(true));
    if (!noon || !calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*noon, status);
    LunarDate out;
    out.month = calendar->get(UCAL_MONTH, status) + 1;
    out.day = calendar->get(UCAL_DATE, status);
    out.leap = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU's year field only counts within a 60-year cycle, so the year is taken from the Gregorian
    // date. A January or February day in lunar month 11 or 12 still belongs to the lunar year that
    // began the year before.
    out.year = day.month < 3 && out.month > 10 ? day.year - 1 : day.year;
    return out;
}

namespace {

// The first day and the length of a lunar month.
struct MonthSpan
{
    qint64 first = 0; // day number
    int length = 0;
};

// An ordinary month through ICU, for the years outside the table.
std::optional<MonthSpan> icuMonthSpan(qint64 year, int month)
{
    if (month < 1 || month > 12)
        return std::nullopt;
    // 1 July lies well inside the lunar year that begins in `year`, so the era and cycle year read
    // there are the ones ICU uses for that lunar year.
    const auto midYear = shanghaiNoon(year, 7, 1);
    auto calendar = cloneOf(shanghaiPrototype(true));
    if (!midYear || !calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*midYear, status);
    const int era = calendar->get(UCAL_ERA, status);
    const int cycleYear = calendar->get(UCAL_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, cycleYear);
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_IS_LEAP_MONTH, 0);
    calendar->set(UCAL_DATE, 1);
    calendar->set(UCAL_HOUR_OF_DAY, 12);
    const UDate first = calendar->getTime(status);
    // A lenient calendar rolls fields it cannot honour over into another month, so the month is
    // read back and refused if it differs.
    if (U_FAILURE(status) || calendar->get(UCAL_MONTH, status) != month - 1
        || calendar->get(UCAL_IS_LEAP_MONTH, status) != 0)
        return std::nullopt;
    int length = calendar->getActualMaximum(UCAL_DATE, status);
    // Without a usable length the month counts as 29 days, the length that every lunar month has
    // at least.
    if (U_FAILURE(status) || length < 29 || length > 30)
        length = 29;
    const auto day = shanghaiDay(first);
    if (!day)
        return std::nullopt;
    return MonthSpan{day->dayNumber(), length};
}

// A leap month outside the table: the month that follows the ordinary one, when it is leap.
std::optional<MonthSpan> icuLeapMonthSpan(qint64 year, int month)
{
    const auto ordinary = icuMonthSpan(year, month);
    if (!ordinary)
        return std::nullopt;
    const qint64 n = ordinary->first + ordinary->length;
    const auto lunar = LunarCalendar::icuFromSolar(Day::fromDayNumber(n));
    // The day after the ordinary month must open a leap month of the same number; otherwise the
    // year has no such leap month.
    if (!lunar || lunar->day != 1 || !lunar->leap || lunar->month != month)
        return std::nullopt;
    // Day n + 29 would be the leap month's 30th. If it is already the first of the next month, the
    // leap month has 29 days.
    const auto next = LunarCalendar::icuFromSolar(Day::fromDayNumber(n + 29));
    return MonthSpan{n, next && next->day == 1 ? 29 : 30};
}

std::optional<MonthSpan> monthSpan(qint64 year, int month, bool leap)
{
    if (month < 1 || month > 12)
        return std::nullopt;
    if (const auto info = lunarYearInfo(year)) {
        // Months after the leap month move up one position: with leap month 4, month 4 stays at
        // position 3 but month 5 is at 5. A year without one has leapMonth 0, which no valid month
        // equals, so a leap request is refused.
        int index = info->leapMonth > 0 && info->leapMonth < month ? month : month - 1;
        if (leap) {
            if (info->leapMonth != month)
                return std::nullopt;
            index = month;
        }
        return MonthSpan{info->monthStart(index), info->monthLength(index)};
    }
    return leap ? icuLeapMonthSpan(year, month) : icuMonthSpan(year, month);
}

} // namespace

std::optional<Day> LunarCalendar::icuToSolar(qint64 year, int month, int day)
{
    const auto span = icuMonthSpan(year, month);
    if (!span || day < 1 || day > span->length)
        return std::nullopt;
    return Day::fromDayNumber(span->first + day - 1);
}

std::optional<LunarDate> LunarCalendar::fromSolar(const Day &day)
{
    // Callers such as solarToLunar build a Day from unchecked numbers, so an impossible date is
    // stopped here.
    if (!Day::make(day.year, day.month, day.day))
        return std::nullopt;
    const qint64 number = day.dayNumber();
    // A day before its own year's lunar new year falls through to the year before. That also lets
    // January 2100 be answered from the table's entry for 2099.
    for (qint64 year : {day.year, day.year - 1}) {
        const auto info = lunarYearInfo(year);
        if (!info || number < info->newYear)
            continue;
        qint64 start = info->newYear;
        for (int i = 0; i < info->monthCount(); ++i) {
            const qint64 end = start + info->monthLength(i);
            if (number < end) {
                const int leap = info->leapMonth;
                LunarDate out;
                out.year = year;
                out.day = int(number - start) + 1;
                // The reverse of the position rule in monthSpan: with leap month 4, position 3
                // gives month 4, position 4 gives leap month 4 and position 5 gives month 5.
                out.month = leap == 0 || i < leap ? i + 1 : i;
                out.leap = leap != 0 && i == leap;
                return out;
            }
            start = end;
        }
    }
    return icuFromSolar(day);
}

std::optional<Day> LunarCalendar::toSolar(qint64 year, int month, int day, bool leap)
{
    if (day < 1 || day > 30)
        return std::nullopt;
    const auto span = monthSpan(year, month, leap);
    if (!span || day > span->length)
        return std::nullopt;
    return Day::fromDayNumber(span->first + day - 1);
}

std::optional<Day> LunarCalendar::toSolarOrLastDay(qint64 year, int month, int day, bool leap)
{
    if (day < 1 || day > 30)
        return std::nullopt;
    const auto span = monthSpan(year, month, leap);
    if (!span)
        return std::nullopt;
    // Day 30 of a 29-day month becomes first + 28, its 29th.
    return Day::fromDayNumber(span->first + std::min(day, span->length) - 1);
}

std::optional<int> LunarCalendar::monthLength(qint64 year, int month, bool leap)
{
    const auto span = monthSpan(year, month, leap);
    return span ? std::optional<int>(span->length) : std::nullopt;
}

std::optional<Day> LunarCalendar::nextSolar(const Day &today, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return std::nullopt;
    // The lunar year that holds today began in this Gregorian year or the one before. A 30th
    // falls on the last day of a 29-day month, so that no year goes without the day.
    for (qint64 year = today.year - 1; year <= today.year + 1; ++year) {
        const auto candidate = toSolarOrLastDay(year, month, day);
        // Years are tried in ascending order, so the first hit is the nearest. From 2024-01-20,
        // the 15th of month 12 is found in lunar year 2023, on 2024-01-25; starting at 2024 would
        // miss it by a year.
        if (candidate && *candidate >= today)
            return candidate;
    }
    return toSolarOrLastDay(today.year + 2, month, day);
}

const QStringList &LunarCalendar::monthNames()
{
    static const QStringList names = {u"正"_qs, u"二"_qs, u"三"_qs, u"四"_qs, u"五"_qs, u"六"_qs,
                                      u"七"_qs, u"八"_qs, u"九"_qs, u"十"_qs, u"冬"_qs, u"腊"_qs};
    return names;
}

QString LunarCalendar::monthText(int month, bool leap)
{
    if (month < 1 || month > 12)
        return {};
    return (leap ? u"闰"_qs : QString()) + monthNames().at(month - 1) + u"月"_qs;
}

QString LunarCalendar::dayText(int day)
{
    static const QStringList digits = {u"一"_qs, u"二"_qs, u"三"_qs, u"四"_qs, u"五"_qs,
                                       u"六"_qs, u"七"_qs, u"八"_qs, u"九"_qs, u"十"_qs};
    if (day >= 1 && day <= 10)
        return u"初"_qs + digits.at(day - 1);
    if (day >= 11 && day <= 19)
        return u"十"_qs + digits.at(day - 11);
    // 20 stands apart because the 廿 form starts at 21 and the 十 form ends at 19.
    if (day == 20)
        return u"二十"_qs;
    if (day >= 21 && day <= 29)
        return u"廿"_qs + digits.at(day - 21);
    if (day == 30)
        return u"三十"_qs;
    return {};
}

QString LunarCalendar::dateText(const LunarDate &date)
{
    return monthText(date.month, date.leap) + dayText(date.day);
}

std::optional<LunarDate> solarToLunar(qint64 year, int month, int day)
{
    return LunarCalendar::fromSolar(Day{year, month, day});
}

std::optional<Day> lunarToSolar(qint64 year, int month, int day)
{
    return LunarCalendar::toSolar(year, month, day);
}

std::optional<Day> lunarToSolarOrLastDay(qint64 year, int month, int day)
{
    return LunarCalendar::toSolarOrLastDay(year, month, day);
}

Day nextLunarDate(const Day &from, int month, int day)
{
    // A result equal to `from` can mean either a match on that day or no match at all.
    return LunarCalendar::nextSolar(from, month, day).value_or(from);
}

std::optional<Day> nextBirthday(const Day &from, int month, int day, bool lunar)
{
    if (lunar)
        return LunarCalendar::nextSolar(from, month, day);
    // A date that no year has (31 April, 30 February) is no birthday.
    if (!Day::make(2000, month, day))
        return std::nullopt;
    // The check against the leap year 2000 leaves 29 February as the one date a year can lack, so
    // the fallback to the 28th serves it alone. From 2024-03-01 such a birthday comes on
    // 2025-02-28.
    const auto inYear = [&](qint64 year) { return Day::make(year, month, day).value_or(Day{year, month, 28}); };
    const Day candidate = inYear(from.year);
    return candidate >= from ? candidate : inYear(from.year + 1);
}

bool lunarBirthdayMoved(const Day &occurrence, int day)
{
    const auto lunar = LunarCalendar::fromSolar(occurrence);
    // A day that cannot be converted counts as not moved.
    return lunar && lunar->day < day;
}

QString lunarBirthdayMovedText(int month, const QString &language)
{
    const QString name = language == u"en" ? QString::number(month) : LunarCalendar::monthText(month);
    return fillPlaceholders(localizedText(u"%@只有 29 天，这次的生日在廿九"_qs, language), {name});
}

std::optional<qint64> ageOn(const Day &day, std::optional<int> birthYear, bool lunar)
{
    if (!birthYear)
        return std::nullopt;
    if (lunar) {
        const auto date = LunarCalendar::fromSolar(day);
        if (!date)
            return std::nullopt;
        // The birth year must be a lunar year as well. A birthday on 2024-01-25 lies in lunar year
        // 2023, so someone born in 1990 turns 33, not 34.
        return date->year - *birthYear;
    }
    return day.year - *birthYear;
}

std::optional<QString> solarTermName(qint64 year, int month, int day)
{
    static const QStringList names = {
        u"小寒"_qs, u"大寒"_qs, u"立春"_qs, u"雨水"_qs, u"惊蛰"_qs, u"春分"_qs, u"清明"_qs, u"谷雨"_qs,
        u"立夏"_qs, u"小满"_qs, u"芒种"_qs, u"夏至"_qs, u"小暑"_qs, u"大暑"_qs, u"立秋"_qs, u"处暑"_qs,
        u"白露"_qs, u"秋分"_qs, u"寒露"_qs, u"霜降"_qs, u"立冬"_qs, u"小雪"_qs, u"大雪"_qs, u"冬至"_qs};
    if (year < 1901 || year > 2100 || month < 1 || month > 12)
        return std::nullopt;
    const char *text = solarTermTable[size_t(year - 1901)];
    for (int k = 2 * (month - 1); k <= 2 * (month - 1) + 1; ++k) {
        const char c = text[k];
        // Decodes one base-36 digit that holds the day minus one: 'j' is 19 and stands for the
        // 20th. Any other character gives -1 and matches no day.
        const int n = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : -1;
        if (n >= 0 && day == n + 1)
            return names.at(k);
    }
    return std::nullopt;
}

QString birthdayText(int month, int day, bool lunar, const QString &language)
{
    if (!lunar)
        return monthDayText(month, day, language);
    QString core;
    if (language == u"en")
        core = QString::number(month) + u'/' + QString::number(day);
    else
        core = LunarCalendar::monthText(month) + LunarCalendar::dayText(day);
    return fillPlaceholders(localizedText(u"农历%@"_qs, language), {core});
}
