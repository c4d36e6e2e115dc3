#include "ShellDates.h"

#include "AppLanguage.h"
#include "LunarCalendar.h"
#include "Person.h"


#include <memory>

namespace ShellDates {

namespace {

bool longWarningType(const QString &type)
{
    return type == QLatin1String("passport") || type == QLatin1String("visa")
        || type == QLatin1String("hk_macau_permit") || type == QLatin1String("green_card");
}

} // namespace

std::optional<Day> nextOccurrence(const Day &today, const Day &day, Repeat repeat)
{
    if (day >= today)
        return day;
    switch (repeat) {
    case Repeat::None:
        return std::nullopt;
    case Repeat::Monthly:
        // Counted from the stored day each time, so a 31st comes back as the month's last day.
        for (qint64 step = 1; step < 12 * 10000; ++step) {
            const qint64 months = day.year * 12 + (day.month - 1) + step;
            const qint64 year = months / 12;
            const int month = int(months % 12) + 1;
            Day probe{year, month, 1};
            const Day candidate{year, month, std::min(day.day, probe.daysInMonth())};
            if (candidate >= today)
                return candidate;
        }
        return std::nullopt;
    case Repeat::Yearly:
        for (qint64 year = std::max(today.year, day.year); year <= today.year + 1; ++year) {
            const Day candidate = solarBirthdayIn(year, day.month, day.day);
            if (candidate >= today)
                return candidate;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::pair<DocLevel, qint64> docLevel(const Day &today, const QString &type, const std::optional<Day> &expiry)
{
    if (!expiry)
        return {DocLevel::none, 0};
    const qint64 days = expiry->dayNumber() - today.dayNumber();
    if (days < 0)
        return {DocLevel::expired, days};
    const bool longer = longWarningType(type);
    if (days <= (longer ? 30 : 7))
        return {DocLevel::urgent, days};
    if (days <= (longer ? 180 : 30))
        return {DocLevel::soon, days};
    return {DocLevel::ok, days};
}

std::optional<LunarDate> solarToLunar(const Day &day)
{
    return LunarCalendar::fromSolar(day);
}

std::optional<Day> nextLunarDate(const Day &today, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return std::nullopt;
    return LunarCalendar::nextSolar(today, month, day);
}

Day solarBirthdayIn(qint64 year, int month, int day)
{
    if (auto exact = Day::make(year, month, day))
        return *exact;
    return Day{year, month, std::min(day, 28)};
}

std::optional<Day> nextBirthday(const Day &today, int month, int day, bool lunar)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    if (lunar)
        return nextLunarDate(today, month, day);
    Day candidate = solarBirthdayIn(today.year, month, day);
    if (candidate < today)
        candidate = solarBirthdayIn(today.year + 1, month, day);
    return candidate;
}

std::optional<Day> nextBirthday(const Person &person, const Day &today)
{
    if (!person.birthMonth() || !person.birthDay())
        return std::nullopt;
    return nextBirthday(today, *person.birthMonth(), *person.birthDay(), person.lunarBirthday());
}

std::optional<qint64> ageOn(const Day &day, std::optional<int> birthYear, bool lunar)
{
    if (!birthYear)
        return std::nullopt;
    if (lunar) {
        if (const auto date = solarToLunar(day))
            return qint64(date->year) - *birthYear;
    }
    return day.year - *birthYear;
}

QString monthDayText(const Day &day)
{
    return QStringLiteral("%1月%2日").arg(day.month).arg(day.day);
}

QString isoText(const Day &day)
{
    return QString::asprintf("%04lld-%02d-%02d", static_cast<long long>(day.year), day.month, day.day);
}

QString expiryCountdownText(qint64 days)
{
    if (days < 0)
        return localizedText(QStringLiteral("已过期 %1 天")).arg(-days);
    if (days == 0)
        return localizedText(QStringLiteral("今天到期"));
    return localizedText(QStringLiteral("还有 %1 天")).arg(days);
}

bool isRelationWord(const QString &word)
{
    static const QStringList words = {
        QStringLiteral("妈妈"), QStringLiteral("爸爸"), QStringLiteral("母亲"), QStringLiteral("父亲"),
        QStringLiteral("老婆"), QStringLiteral("老公"), QStringLiteral("妻子"), QStringLiteral("丈夫"),
        QStringLiteral("儿子"), QStringLiteral("女儿"), QStringLiteral("哥哥"), QStringLiteral("姐姐"),
        QStringLiteral("弟弟"), QStringLiteral("妹妹"), QStringLiteral("爷爷"), QStringLiteral("奶奶"),
        QStringLiteral("外公"), QStringLiteral("外婆"), QStringLiteral("姥爷"), QStringLiteral("姥姥"),
        QStringLiteral("朋友"), QStringLiteral("同事"), QStringLiteral("孩子"), QStringLiteral("伴侣"),
    };
    return words.contains(word.trimmed());
}

QString personDisplayName(const QString &name, const QString &relation)
{
    const QString trimmed = relation.trimmed();
    if (!trimmed.isEmpty() && !isRelationWord(trimmed))
        return trimmed;
    return name.trimmed();
}

QString joinedNames(const QString &first, const QString &second)
{
    QStringList parts;
    for (const QString &part : {first.trimmed(), second.trimmed()}) {
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> numberTail(const QString &number)
{
    if (number.isEmpty())
        return std::nullopt;
    QString tail = QStringLiteral("**");
    if (number.size() > 6)
        tail = number.right(4);
    else if (number.size() >= 3)
        tail = number.right(2);
    return localizedText(QStringLiteral("尾号 %1"), QStringLiteral("zh")).arg(tail);
}

} // namespace ShellDates
