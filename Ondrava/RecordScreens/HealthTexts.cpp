/*
 * Turns health values and record notes into the text shown on screen.
 */
#include "HealthTexts.h"

#include "AppLanguage.h"
#include "CheckedInteger.h"

#include <cmath>
#include <limits>

QString healthNumberText(double value)
{
    // Infinity equals its own rounding, so without this test it would go on to the integer
    // conversion.
    if (std::isinf(value))
        return QStringLiteral("—");
    if (value == std::round(value)) {
        // The lowest qint64 marks a value out of range, so exactly -2^63 shows the dash too.
        constexpr qint64 outside = std::numeric_limits<qint64>::min();
        const qint64 whole = checkedInteger<qint64>(value, outside);
        return whole == outside ? QStringLiteral("—") : QString::number(whole);
    }
    // NaN lands here too, as the one-decimal form prints it.
    return QString::number(value, 'f', 1);
}

QString healthSourceLabel(const QString &note)
{
    if (note == QLatin1String("apple_health"))
        return localizedText(QStringLiteral("来自 Apple 健康"));
    if (note == QLatin1String("health_connect"))
        return localizedText(QStringLiteral("来自 Health Connect"));
    return note;
}
