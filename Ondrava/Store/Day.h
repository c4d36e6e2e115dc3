#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

// A calendar day without time or time zone. Day-valued record fields hold day numbers
// (days since 1970-01-01, proleptic Gregorian at UTC); times of day are minutes after midnight.
//
// A Day decoded from outside may hold numbers that form no date; every operation still
// answers something for it and never stops the program.
struct Day
{
    qint64 year = 1970;
    int month = 1;
    int day = 1;

    // The years a valid Day may have: the day numbers of their days, in milliseconds,
    // still fit the 64-bit times that QDateTime works with.
    static constexpr qint64 minYear = -100'000'000;
    static constexpr qint64 maxYear = 100'000'000;

    // A Day when the three numbers name a real date, none otherwise (2023-02-29, 2024-04-31).
    static std::optional<Day> make(qint64 year, int month, int day);
    // The day of a time in the user's time zone.
    static Day fromLocal(const QDateTime &time);
    // The day of a stored day number; numbers beyond the supported years are clamped.
    static Day fromDayNumber(qint64 dayNumber);

    // "2024-03-05" back into a Day, also "今天", "明天", "3月5日" and the like; `today`
    // decides relative words and the year of a month and day.
    static std::optional<Day> parse(const std::optional<QString> &text, const Day &today);

    // 00:00:00 UTC of the day.
    QDateTime date() const;
    qint64 dayNumber() const;
    // n days later, n clamped to ±3,000,000.
    Day adding(qint64 days) const;
    int daysInMonth() const;
    // The local time of `minuteOfDay` on this day.
    QDateTime localDate(int minuteOfDay) const;
    // Monday 0 … Sunday 6.
    int weekdayIndex() const;
    // Weeks start on Monday in every calendar the program shows: the Monday on or before this day.
    Day weekStart() const { return adding(-weekdayIndex()); }
    // The days of a month sheet: `weeks` whole weeks from the week holding the 1st.
    static QList<Day> monthSheet(qint64 year, int month, int weeks);
    // The column headings of a month sheet, in the order weekStart gives: 一 … 日 / Mon … Sun.
    static QStringList weekdaySymbols(const QString &language);

    // "周二" / "Tue"
    QString weekdayName(const QString &language) const;
    // "2024年3月5日" / "Mar 5, 2024"
    QString longText(const QString &language) const;
    // "3月5日 周二" / "Tue, Mar 5"
    QString shortText(const QString &language) const;
    // "3/5" / "Mar 5"
    QString compactText(const QString &language) const;
    // "2024-03-05"
    QString description() const;

    friend bool operator==(const Day &, const Day &) = default;
    friend std::strong_ordering operator<=>(const Day &, const Day &) = default;
};

// "3月5日" / "Mar 5"
QString monthDayText(const Day &day, const QString &language);

size_t qHash(const Day &day, size_t seed = 0) noexcept;

template<>
struct std::hash<Day>
{
    size_t operator()(const Day &day) const noexcept { return qHash(day); }
};

namespace DayCoding {

template<typename T, typename BasicJson>
T integerMember(const BasicJson &json, const char *key)
{
    const BasicJson &value = json.at(key);
    if (!value.is_number_integer())
        throw BasicJson::type_error::create(302, std::string("\"") + key + "\" is not an integer", &value);
    if (value.is_number_unsigned()) {
        const auto raw = value.template get<std::uint64_t>();
        if (raw <= std::uint64_t(std::numeric_limits<T>::max()))
            return T(raw);
    } else {
        const auto raw = value.template get<std::int64_t>();
        if (raw >= std::numeric_limits<T>::min() && raw <= std::numeric_limits<T>::max())
            return T(raw);
    }
    throw BasicJson::out_of_range::create(406, std::string("\"") + key + "\" is out of range", &value);
}

} // namespace DayCoding

// {"year": 2024, "month": 3, "day": 5}, keys in this order where the JSON keeps order.
template<typename BasicJson>
void to_json(BasicJson &json, const Day &day)
{
    json = BasicJson::object();
    json["year"] = day.year;
    json["month"] = day.month;
    json["day"] = day.day;
}

// Takes the three integers as they stand, without checking that they form a date, but
// refuses what is no integer or does not fit its field, so that nothing is truncated.
template<typename BasicJson>
void from_json(const BasicJson &json, Day &day)
{
    if (!json.is_object())
        throw BasicJson::type_error::create(302, "a day is an object", &json);
    day.year = DayCoding::integerMember<qint64>(json, "year");
    day.month = DayCoding::integerMember<int>(json, "month");
    day.day = DayCoding::integerMember<int>(json, "day");
}
