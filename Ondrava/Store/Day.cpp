/*
 * Converts calendar days to plain day counts and back, and builds date arithmetic, weekdays and
 * display text on that. dayNumber clamps the fields and counts, fromDayNumber clamps the count and
 * rebuilds the fields, and adding goes through both, as monthSheet does by way of it. make is the
 * strict way in, refusing a false date that dayNumber would bend into range.
 */
#include "Day.h"

#include "AppLanguage.h"

#include <QDate>
#include <QHashFunctions>
#include <QTime>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMsPerDay = 86'400'000;
constexpr qint64 kJulianDayOfEpoch = 2'440'588; // 1970-01-01
constexpr qint64 kMaxAddedDays = 3'000'000;

// Plain division rounds toward zero, which would misplace days before the epoch. This rounds down:
// floorDiv(-1, 7) is -1 and floorMod(-1, 7) is 6.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

constexpr bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month indexes the table unchecked, so callers bring it into 1 to 12 first, as make and
// daysInMonth do.
constexpr int monthLength(qint64 year, int month)
{
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Proleptic Gregorian with a year 0, as a plain count of days; a day past the month's
// end simply runs on into the next month.
constexpr qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Years are counted from March, so that the leap day comes last; January and February belong
    // to the year before.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 shiftedMonth = month > 2 ? month - 3 : month + 9;
    // Five months from March on span 153 days; April, shifted month 1, starts after (153 + 2) / 5
    // = 31 days.
    const qint64 dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 2024-03-05 is era 5, year 24, day 4 of that year: 5 * 146097 + 8770 - 719468 = 19787.
    return era * 146'097 + dayOfEra - 719'468;
}

constexpr Day civilFromDays(qint64 days)
{
    days += 719'468;
    const qint64 era = floorDiv(days, 146'097);
    const qint64 dayOfEra = days - era * 146'097;
    // Takes out the leap days gathered so far, so that dividing by 365 yields the year; the last
    // term acts only on the final day of the era.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return Day{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr qint64 kMinDayNumber = daysFromCivil(Day::minYear, 1, 1);
constexpr qint64 kMaxDayNumber = daysFromCivil(Day::maxYear, 12, 31);

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2024, 3, 5) == 19'787);
static_assert(civilFromDays(-1) == Day{1969, 12, 31});
// date() multiplies a day number by kMsPerDay; these two checks prove that the product fits at
// both ends.
static_assert(kMaxDayNumber < std::numeric_limits<qint64>::max() / kMsPerDay);
static_assert(kMinDayNumber > std::numeric_limits<qint64>::min() / kMsPerDay);

// Decoded days may hold anything; keep the arithmetic inside the supported calendar.
struct Normalized
{
    qint64 year;
    int month;
    int day;
};

Normalized normalized(const Day &d)
{
    // The day is held to 31, not to the month's length: 2023-02-31 stays, and daysFromCivil counts
    // it as 2023-03-03.
    return {std::clamp(d.year, Day::minYear, Day::maxYear), std::clamp(d.month, 1, 12), std::clamp(d.day, 1, 31)};
}

const char *const kWeekdaysZh[7] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
const char *const kWeekdaysEn[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

bool isEnglish(const QString &language)
{
    return language == u"en";
}

} // namespace

std::optional<Day> Day::make(qint64 year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return std::nullopt;
    if (year < minYear || year > maxYear)
        return std::nullopt;
    if (day > monthLength(year, month))
        return std::nullopt;
    return Day{year, month, day};
}

Day Day::fromDayNumber(qint64 dayNumber)
{
    return civilFromDays(std::clamp(dayNumber, kMinDayNumber, kMaxDayNumber));
}

Day Day::fromLocal(const QDateTime &time)
{
    if (!time.isValid())
        return fromDayNumber(0);
    return fromDayNumber(time.toLocalTime().date().toJulianDay() - kJulianDayOfEpoch);
}

qint64 Day::dayNumber() const
{
    const Normalized n = normalized(*this);
    return daysFromCivil(n.year, n.month, n.day);
}

QDateTime Day::date() const
{
    return QDateTime::fromMSecsSinceEpoch(dayNumber() * kMsPerDay, Qt::UTC);
}

Day Day::adding(qint64 days) const
{
    // Clamping the step before the sum keeps the addition from overflowing; fromDayNumber then
    // clamps the result.
    return fromDayNumber(dayNumber() + std::clamp(days, -kMaxAddedDays, kMaxAddedDays));
}

int Day::daysInMonth() const
{
    const Normalized n = normalized(*this);
    return monthLength(n.year, n.month);
}

QDateTime Day::localDate(int minuteOfDay) const
{
    // Minutes outside one day move the date: 1500 gives 01:00 on the next day, -30 gives 23:30 on
    // the day before.
    const qint64 extraDays = floorDiv(minuteOfDay, 24 * 60);
    const int minute = int(floorMod(minuteOfDay, 24 * 60));
    const QDate date = QDate::fromJulianDay(dayNumber() + extraDays + kJulianDayOfEpoch);
    return QDateTime(date, QTime(minute / 60, minute % 60), Qt::LocalTime);
}

int Day::weekdayIndex() const
{
    // 1970-01-01 was a Thursday.
    return int(floorMod(dayNumber() + 3, 7));
}

QList<Day> Day::monthSheet(qint64 year, int month, int weeks)
{
    // March 2024 begins on a Friday, so its sheet starts on 2024-02-26. Zero or negative weeks
    // give an empty list.
    const Day start = Day{year, month, 1}.weekStart();
    QList<Day> days;
    days.reserve(qMax(weeks, 0) * 7);
    for (int i = 0; i < weeks * 7; ++i)
        days.append(start.adding(i));
    return days;
}

QStringList Day::weekdaySymbols(const QString &language)
{
    static const char *const zh[] = {"一", "二", "三", "四", "五", "六", "日"};
    static const char *const en[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // weekStart gives Monday, weekday index 0.
    QStringList symbols;
    for (int index = 0; index < 7; ++index)
        symbols << QString::fromUtf8(isEnglish(language) ? en[index] : zh[index]);
    return symbols;
}

QString Day::weekdayName(const QString &language) const
{
    const int index = weekdayIndex();
    return QString::fromUtf8(isEnglish(language) ? kWeekdaysEn[index] : kWeekdaysZh[index]);
}

QString Day::longText(const QString &language) const
{
    if (isEnglish(language))
        return monthDayText(month, day, language) + QStringLiteral(", ") + QString::number(year);
    return QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(day);
}

// The date part prints the stored fields, the weekday goes through dayNumber: 2023-02-31 keeps its
// numbers but shows the weekday of 2023-03-03.
QString Day::shortText(const QString &language) const
{
    if (isEnglish(language))
        return weekdayName(language) + QStringLiteral(", ") + monthDayText(month, day, language);
    return monthDayText(month, day, language) + u' ' + weekdayName(language);
}

QString Day::compactText(const QString &language) const
{
    if (isEnglish(language))
        return monthDayText(month, day, language);
    return QStringLiteral("%1/%2").arg(month).arg(day);
}

QString Day::description() const
{
    return QString::asprintf("%04lld-%02d-%02d", static_cast<long long>(year), month, day);
}

QString monthDayText(const Day &day, const QString &language)
{
    return monthDayText(day.month, day.day, language);
}

// Covers the same three fields as operator==, so equal days hash alike.
size_t qHash(const Day &day, size_t seed) noexcept
{
    return qHashMulti(seed, day.year, day.month, day.day);
}
