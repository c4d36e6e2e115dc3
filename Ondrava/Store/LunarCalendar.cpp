#include "LunarCalendar.h"

#include <QCoreApplication>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace {

// ICU's extended Chinese year of the lunar year that begins in a Gregorian year.
constexpr qint64 kChineseYearOffset = 2637;
constexpr double kMillisPerDay = 86400000.0;

std::unique_ptr<icu::Calendar> chineseCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    return U_FAILURE(status) ? nullptr : std::move(calendar);
}

} // namespace

std::optional<LunarDate> LunarCalendar::fromSolar(const Day &day)
{
    auto calendar = chineseCalendar();
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(UDate(double(day.dayNumber()) * kMillisPerDay), status);
    LunarDate out;
    out.year = calendar->get(UCAL_EXTENDED_YEAR, status) - kChineseYearOffset;
    out.month = calendar->get(UCAL_MONTH, status) + 1;
    out.day = calendar->get(UCAL_DATE, status);
    out.leap = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

std::optional<Day> LunarCalendar::toSolar(qint64 year, int month, int day, bool leap)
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
    calendar->set(UCAL_IS_LEAP_MONTH, leap ? 1 : 0);
    calendar->set(UCAL_DATE, 1);
    // ICU moves a leap month the year lacks to the ordinary one; that month does not exist.
    if (leap && calendar->get(UCAL_IS_LEAP_MONTH, status) == 0)
        return std::nullopt;
    const int last = calendar->getActualMaximum(UCAL_DATE, status);
    calendar->set(UCAL_DATE, std::min(day, last));
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Day::fromDayNumber(qint64(std::floor(millis / kMillisPerDay)));
}

std::optional<Day> LunarCalendar::nextSolar(const Day &today, int month, int day)
{
    // The lunar year that holds today began in this Gregorian year or the one before.
    for (qint64 year = today.year - 1; year <= today.year + 1; ++year) {
        const auto candidate = toSolar(year, month, day);
        if (candidate && *candidate >= today)
            return candidate;
    }
    return std::nullopt;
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

QString birthdayText(int month, int day, bool lunar, const QString &language)
{
    static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!lunar) {
        if (language == u"en")
            return (month >= 1 && month <= 12 ? QString::fromLatin1(months[month - 1]) : QString()) + u' '
                   + QString::number(day);
        return QString::number(month) + u"月"_qs + QString::number(day) + u"日"_qs;
    }
    QString core;
    if (language == u"en")
        core = QString::number(month) + u'/' + QString::number(day);
    else
        core = LunarCalendar::monthText(month) + LunarCalendar::dayText(day);
    return QCoreApplication::translate("Ondrava", "农历%@").replace(u"%@"_qs, core);
}
