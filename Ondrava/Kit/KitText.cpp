#include "KitText.h"

#include "KitLanguage.h"

const QStringList &lunarMonthNames()
{
    static const QStringList names = {u"正"_qs, u"二"_qs, u"三"_qs, u"四"_qs, u"五"_qs, u"六"_qs,
                                      u"七"_qs, u"八"_qs, u"九"_qs, u"十"_qs, u"冬"_qs, u"腊"_qs};
    return names;
}

QString lunarDayName(int day)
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
    if (language == u"en") {
        core = QString::number(month) + u'/' + QString::number(day);
    } else {
        if (month >= 1 && month <= 12)
            core = lunarMonthNames().at(month - 1) + u"月"_qs;
        core += lunarDayName(day);
    }
    return kitText(u"农历%@"_qs).replace(u"%@"_qs, core);
}

QString dayLongText(int year, int month, int day, const QString &language)
{
    static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (language == u"en") {
        const QString name = month >= 1 && month <= 12 ? QString::fromLatin1(months[month - 1]) : QString();
        return name + u' ' + QString::number(day) + u", "_qs + QString::number(year);
    }
    return QString::number(year) + u"年"_qs + QString::number(month) + u"月"_qs + QString::number(day) + u"日"_qs;
}

QString photoLabel(const QString &typeKey, int position, int count)
{
    static const QStringList twoSided = {u"id_card"_qs,         u"driver_license"_qs, u"social_security"_qs,
                                         u"vehicle_license"_qs, u"hk_macau_permit"_qs, u"us_state_id"_qs,
                                         u"green_card"_qs,      u"national_id"_qs};
    if (count == 2 && twoSided.contains(typeKey))
        return kitText(position == 0 ? u"正面"_qs : u"背面"_qs);
    return kitText(u"第 %lld 张"_qs).replace(u"%lld"_qs, QString::number(position + 1));
}

QString KitText::language() const
{
    return kitLanguage();
}

QString KitText::birthday(int month, int day, bool lunar) const
{
    return birthdayText(month, day, lunar, kitLanguage());
}

QString KitText::dayLong(int year, int month, int day) const
{
    return dayLongText(year, month, day, kitLanguage());
}

QString KitText::lunarMonthTitle(int month) const
{
    const QString language = kitLanguage();
    if (language == u"en")
        return kitText(u"农历%lld月"_qs).replace(u"%lld"_qs, QString::number(month));
    return month >= 1 && month <= 12 ? lunarMonthNames().at(month - 1) + u"月"_qs : QString();
}

QString KitText::lunarDayTitle(int day) const
{
    const QString language = kitLanguage();
    if (language == u"en")
        return kitText(u"农历%lld日"_qs).replace(u"%lld"_qs, QString::number(day));
    return lunarDayName(day);
}

QString KitText::photoCaption(const QString &typeKey, int position, int count) const
{
    return photoLabel(typeKey, position, count);
}

QString KitText::timeText(int minutes) const
{
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QString KitText::text(const QString &key) const
{
    return kitText(key);
}
