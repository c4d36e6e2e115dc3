#pragma once

#include "Day.h"

#include <QMetaType>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A calendar day as QML holds it: `year`, `month` and `day` to read. The value of a day field
// (a document's expiry, a reminder's date, …) is one of these, or null where the field has none;
// QML makes one with KitText.day(year, month, day).
class DayValue
{
    Q_GADGET
    QML_VALUE_TYPE(dayValue)
    Q_PROPERTY(qint64 year READ year CONSTANT)
    Q_PROPERTY(int month READ month CONSTANT)
    Q_PROPERTY(int day READ day CONSTANT)

public:
    DayValue() = default;
    explicit DayValue(const Day &day) : m_day(day) {}

    qint64 year() const { return m_day.year; }
    int month() const { return m_day.month; }
    int day() const { return m_day.day; }
    Day toDay() const { return m_day; }

    // What a day field shows: the day, or null.
    static QVariant of(const std::optional<Day> &day);
    // The day a field was given; none for null and for numbers that name no date.
    static std::optional<Day> from(const QVariant &value);

    friend bool operator==(const DayValue &, const DayValue &) = default;

private:
    Day m_day;
};
