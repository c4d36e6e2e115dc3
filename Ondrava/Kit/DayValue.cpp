#include "DayValue.h"

#include <QJSValue>

QVariant DayValue::of(const std::optional<Day> &day)
{
    if (!day)
        return QVariant::fromValue(nullptr);
    return QVariant::fromValue(DayValue(*day));
}

std::optional<Day> DayValue::from(const QVariant &given)
{
    // A value that went through a JavaScript function arrives wrapped.
    const QVariant value = given.metaType() == QMetaType::fromType<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
    if (value.metaType() != QMetaType::fromType<DayValue>())
        return std::nullopt;
    const Day day = value.value<DayValue>().toDay();
    return Day::make(day.year, day.month, day.day);
}
