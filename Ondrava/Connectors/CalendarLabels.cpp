#include "CalendarLabels.h"

#include "AppLanguage.h"
#include "LunarCalendar.h"
#include "PlaceholderText.h"

namespace {

bool english()
{
    return currentLanguage() == u"en";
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
    return Day::weekdaySymbols(currentLanguage());
}

QString lunarDateText(int month, int day, bool leap)
{
    if (english()) {
        const QString key = leap ? u"农历闰%lld月%lld日"_qs : u"农历%lld月%lld日"_qs;
        return fillPlaceholders(localizedText(key, QStringLiteral("en")), {QString::number(month), QString::number(day)});
    }
    return u"农历"_qs + LunarCalendar::dateText({0, month, day, leap});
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
        return fillPlaceholders(localizedText(u"%@（补休）"_qs, QStringLiteral("en")), {base});
    }
    return localizedText(name, QStringLiteral("en"));
}
