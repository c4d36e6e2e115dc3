#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <QString>

#include <cstdint>
#include <optional>

// The calculator's exact decimal: a signed mantissa of at most 38 significant digits and a
// power-of-ten exponent from -128 to 127. Every operation rounds once, half away from zero;
// a result outside that range is not a number. Kept to the trailing-zero-free form, so equal
// values have equal fields.
class CalcDecimal
{
public:
    using Int = boost::multiprecision::cpp_int;

    static constexpr int precision = 38;
    static constexpr int minExponent = -128;
    static constexpr int maxExponent = 127;

    CalcDecimal() = default;
    CalcDecimal(std::int64_t value);

    static CalcDecimal nan();
    // mantissa × 10^exponent, rounded into the range.
    static CalcDecimal fromParts(Int mantissa, std::int64_t exponent);
    // An optional "-", digits with at most one ".", then an optional exponent ("1.5e-3", ".5", "7."), read the
    // same whatever the locale. Nothing for any other text; not-a-number when out of range.
    static std::optional<CalcDecimal> parse(const QString &text);

    bool isNaN() const { return m_nan; }
    bool isZero() const { return !m_nan && m_mantissa == 0; }
    bool isNegative() const { return !m_nan && m_mantissa < 0; }
    const Int &mantissa() const { return m_mantissa; }
    int exponent() const { return m_exponent; }

    CalcDecimal operator-() const;
    CalcDecimal abs() const;
    friend CalcDecimal operator+(const CalcDecimal &a, const CalcDecimal &b);
    friend CalcDecimal operator-(const CalcDecimal &a, const CalcDecimal &b);
    friend CalcDecimal operator*(const CalcDecimal &a, const CalcDecimal &b);
    // Zero divisors are the caller's to refuse; they give not-a-number here.
    friend CalcDecimal operator/(const CalcDecimal &a, const CalcDecimal &b);
    // An integer power, rounded once from the exact value.
    CalcDecimal power(std::int64_t n) const;
    // Rounded to `places` digits after the point, half away from zero (places >= 0).
    CalcDecimal roundedToPlaces(int places) const;

    // Not-a-number is equal to nothing, itself included.
    friend bool operator==(const CalcDecimal &a, const CalcDecimal &b);

    double toDouble() const;
    // Plain notation without exponent or trailing zeros ("-12.5", "0.001").
    QString toPlainString() const;
    // "mantissa e exponent", the form the tests compare against.
    QString toCanonicalString() const;

private:
    Int m_mantissa = 0;
    int m_exponent = 0;
    bool m_nan = false;
};
