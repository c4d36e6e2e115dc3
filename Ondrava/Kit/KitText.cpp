/*
 * Builds display texts, and day values for QML, from numbers, keys and typed text. The free
 * functions take what they need as arguments, while the KitText methods mostly add the current
 * kitLanguage() and pass the work on to them or to the calendar types. It keeps no state of its
 * own, so a text follows a language change only when it is asked for again.
 */
#include "KitText.h"

#include "DayValue.h"
#include "KitLanguage.h"
#include "TextCut.h"

#include <QDateTime>
#include <QVariantMap>

QString dayLongText(int year, int month, int day, const QString &language)
{
    static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (language == u"en") {
        // A month outside 1 to 12 leaves the name empty rather than reading past the table.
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
    // Two sides are assumed only for exactly two photos: an id_card with three is numbered like
    // any other type, position 0 giving number 1.
    if (count == 2 && twoSided.contains(typeKey))
        return kitText(position == 0 ? u"正面"_qs : u"背面"_qs);
    // The key is looked up with its %lld still in it, as the catalogue knows it, and the number is
    // put in afterwards.
    return kitText(u"第 %lld 张"_qs).replace(u"%lld"_qs, QString::number(position + 1));
}

QString firstCharacter(const QString &text)
{
    // Trimmed first, or a leading space would be the character. Upper-casing can lengthen the
    // result: "ß" becomes "SS".
    return leadingCharacters(trimSpacesTabs(text), 1).toUpper();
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
    return lunarMonthName(month, false);
}

QString KitText::lunarDayTitle(int day) const
{
    const QString language = kitLanguage();
    if (language == u"en")
        return kitText(u"农历%lld日"_qs).replace(u"%lld"_qs, QString::number(day));
    return lunarDayName(day);
}

QString KitText::lunarDayMissing(const QVariant &year, int month, int day) const
{
    bool ok = false;
    const qint64 lunarYear = year.isValid() && !year.isNull() ? year.toLongLong(&ok) : 0;
    // What gets past this is a day from 1 to 30 in a month the calendar knows, yet with no solar
    // date: day 30 of a 29-day month. A null year leaves ok false and ends here too.
    if (!ok || day < 1 || day > 30 || !LunarCalendar::monthLength(lunarYear, month) || LunarCalendar::toSolar(lunarYear, month, day))
        return {};
    const QString name = kitLanguage() == u"en" ? QString::number(month) : lunarMonthName(month, false);
    // Both values go into one arg() call, which fills the two places in a single pass.
    return kitText(u"农历%1年的%2只有 29 天，没有三十，请核对年份或日子"_qs).arg(QString::number(lunarYear), name);
}

QString KitText::photoCaption(const QString &typeKey, int position, int count) const
{
    return photoLabel(typeKey, position, count);
}

QString KitText::timeText(int minutes) const
{
    // Minutes since midnight: 485 gives 485 / 60 = 8 and 485 % 60 = 5, so "08:05".
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QString KitText::text(const QString &key) const
{
    return kitText(key);
}

QVariant KitText::day(int year, int month, int day) const
{
    return DayValue::of(Day::make(year, month, day));
}

QVariantList KitText::monthSheet(int year, int month) const
{
    QVariantList days;
    for (const Day &day : Day::monthSheet(year, month, 6))
        days.append(QVariant::fromValue(DayValue(day)));
    return days;
}

QStringList KitText::weekdaySymbols() const
{
    return Day::weekdaySymbols(kitLanguage());
}

QVariant KitText::parseDay(const QString &text) const
{
    const auto day = Day::parse(text, Day::fromLocal(QDateTime::currentDateTime()));
    // Text that parses to a year outside 1 to 9999 counts as no day. The nullptr reaches QML as
    // null, not undefined.
    if (!day || day->year < 1 || day->year > 9999)
        return QVariant::fromValue(nullptr);
    return DayValue::of(day);
}
