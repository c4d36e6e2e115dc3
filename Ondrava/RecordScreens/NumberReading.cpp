/*
 * Reads typed text into a double, checking its shape by a pattern before converting it, and writes
 * a double back as whole-number text.
 */
#include "NumberReading.h"

#include "CheckedInteger.h"

#include <QRegularExpression>

#include <cmath>

std::optional<double> readNumber(const QString &text, double limit)
{
    static const QRegularExpression literal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (text.size() > 64 || !literal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The bound is exclusive on both sides: under 1e12, "-1e12" is refused and "999999999999"
    // reads.
    if (!ok || !std::isfinite(value) || std::fabs(value) >= limit)
        return std::nullopt;
    return value;
}

QString wholeNumberText(double value)
{
    const auto whole = checkedInteger<qint64>(value, std::numeric_limits<qint64>::min());
    if (whole == std::numeric_limits<qint64>::min())
        return QStringLiteral("—");
    return QString::number(whole);
}
