#pragma once

#include <QString>

#include <optional>

// The one reading of a typed number on the record screens: the whole text is the number (an
// optional sign, digits, an optional decimal point and exponent); blanks, grouping commas,
// units, "inf" and "nan" do not read. A value that is not finite or not below `limit` in size
// does not read either.
std::optional<double> readNumber(const QString &text, double limit);

// Money is bounded as the record tools bound it: below 10^12 yuan.
inline constexpr double kMoneyLimit = 1e12;
inline std::optional<double> readMoney(const QString &text)
{
    return readNumber(text, kMoneyLimit);
}

// A double as a plain integer (cut toward zero), or "—" when it has none (not finite or
// beyond 64 bits).
QString wholeNumberText(double value);
