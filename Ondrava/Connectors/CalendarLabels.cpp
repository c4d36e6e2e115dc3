#include "CalendarLabels.h"

#include "AppLanguage.h"
#include "LunarCalendar.h"

namespace {

bool english()
{
    return currentLanguage() == u"en";
}

// Numbers go in as plain digits whatever the locale.
QString fill(QString format, std::initializer_list<qint64> numbers)
{
    for (const qint64 number : numbers) {
        const int at = format.indexOf(QLatin1String("%lld"));
        if (at < 0)
            break;
        format.replace(at, 4, QString::number(number));
    }
    return format;
}

} // namespace

QString monthTitle(qint64 year, int month)
{
    if (english())
        return monthText(month, QStringLiteral("en")) + u' ' + QString::number(year);
    return QString::number(year) + u'年' + QString::number(month) + u'月';
}

QStringList weekdaySymbols()
{
    if (english())
        return {u"Mon"_qs, u"Tue"_qs, u"Wed"_qs, u"Thu"_qs, u"Fri"_qs, u"Sat"_qs, u"Sun"_qs};
    return {u"一"_qs, u"二"_qs, u"三"_qs, u"四"_qs, u"五"_qs, u"六"_qs, u"日"_qs};
}

QString lunarDateText(int month, int day, bool leap)
{
    if (english()) {
        const QString key = leap ? u"农历闰%lld月%lld日"_qs : u"农历%lld月%lld日"_qs;
        return fill(localizedText(key, QStringLiteral("en")), {month, day});
    }
    return u"农历"_qs + lunarMonthName(month, leap) + lunarDayName(day);
}

QString lunarLine(const Day &day)
{
    const auto lunar = solarToLunar(day);
    if (!lunar)
        return {};
    QString line = lunarDateText(lunar->month, lunar->day, lunar->leap);
    if (!english()) {
        if (const auto term = solarTermName(day.year, day.month, day.day))
            line += u" · "_qs + *term;
    }
    return line;
}

QString holidayDisplayName(const QString &name)
{
    if (!english())
        return name;
    const QString observed = u"（补休）"_qs;
    if (name.endsWith(observed)) {
        const QString base = localizedText(name.left(name.size() - observed.size()), QStringLiteral("en"));
        return localizedText(u"%@（补休）"_qs, QStringLiteral("en")).replace(u"%@"_qs, base);
    }
    return localizedText(name, QStringLiteral("en"));
}
