#include "CalcDecimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Int = CalcDecimal::Int;

const Int &powerOfTen(int n)
{
    // Enough for aligning any two in-range values and for every rounding step.
    static const auto table = [] {
        std::vector<Int> t(600);
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    if (n < int(table.size()))
        return table[size_t(n)];
    thread_local Int big;
    big = boost::multiprecision::pow(Int(10), unsigned(n));
    return big;
}

int digitCount(const Int &magnitude)
{
    if (magnitude == 0)
        return 1;
    // The bit length bounds the digit count within one; a comparison settles it.
    const auto bits = boost::multiprecision::msb(magnitude) + 1;
    int guess = int(double(bits) * 0.30102999566398120) + 1;
    if (guess > 1 && magnitude < powerOfTen(guess - 1))
        --guess;
    if (magnitude >= powerOfTen(guess))
        ++guess;
    return guess;
}

// Divides a magnitude by 10^drop, rounding half away from zero.
Int dropDigits(const Int &magnitude, int drop)
{
    if (drop <= 0)
        return magnitude;
    const Int &unit = powerOfTen(drop);
    Int quotient, remainder;
    boost::multiprecision::divide_qr(magnitude, unit, quotient, remainder);
    if (remainder * 2 >= unit)
        ++quotient;
    return quotient;
}

} // namespace

CalcDecimal::CalcDecimal(std::int64_t value)
{
    *this = fromParts(Int(value), 0);
}

CalcDecimal CalcDecimal::nan()
{
    CalcDecimal d;
    d.m_nan = true;
    return d;
}

CalcDecimal CalcDecimal::fromParts(Int mantissa, std::int64_t exponent)
{
    if (mantissa == 0)
        return CalcDecimal();
    const bool negative = mantissa < 0;
    Int magnitude = negative ? Int(-mantissa) : mantissa;
    const int digits = digitCount(magnitude);
    // Digits beyond the precision, and those below the smallest exponent, go in one rounding.
    const std::int64_t drop = std::max<std::int64_t>(digits - precision, minExponent - exponent);
    if (drop > 0) {
        // Dropping more digits than there are leaves less than half a unit: zero.
        magnitude = drop > digits ? Int(0) : dropDigits(magnitude, int(drop));
        exponent += drop;
        // Too small for the range: below half of its smallest step.
        if (magnitude == 0)
            return nan();
    }
    // Rounding may carry into a 39th digit (99…9 → 100…0); the zeros come off below.
    while (magnitude % 10 == 0) {
        magnitude /= 10;
        ++exponent;
    }
    // A large exponent is brought into range while the mantissa has digits to spare.
    if (exponent > maxExponent) {
        const std::int64_t room = precision - digitCount(magnitude);
        if (exponent - maxExponent > room)
            return nan();
        magnitude *= powerOfTen(int(exponent - maxExponent));
        exponent = maxExponent;
    }
    if (exponent < minExponent)
        return nan();
    CalcDecimal d;
    d.m_mantissa = negative ? Int(-magnitude) : magnitude;
    d.m_exponent = int(exponent);
    return d;
}

std::optional<CalcDecimal> CalcDecimal::parse(const QString &text)
{
    const std::string s = text.toStdString();
    size_t i = 0;
    const bool negativeValue = !s.empty() && s[0] == '-';
    if (negativeValue)
        ++i;
    std::string digits;
    int fractionDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point)
                ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E')
            return std::nullopt;
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            ++i;
        }
        if (i == s.size())
            return std::nullopt;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            // Far beyond any range: the value is out of it either way.
            if (exponent < 100000)
                exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    // Leading zeros are dropped so that a long "0.000…1" costs nothing.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return CalcDecimal();
    const std::string significant = digits.substr(first);
    exponent -= fractionDigits;
    // Digits beyond those that can matter are folded into the exponent after rounding.
    Int mantissa;
    if (significant.size() > 200) {
        const Int head(significant.substr(0, 200));
        const int dropped = int(significant.size() - 200);
        mantissa = significant[200] >= '5' ? Int(head + 1) : head;
        exponent += dropped;
    } else {
        mantissa = Int(significant);
    }
    return fromParts(negativeValue ? Int(-mantissa) : mantissa, exponent);
}

CalcDecimal CalcDecimal::operator-() const
{
    if (m_nan)
        return *this;
    CalcDecimal d = *this;
    d.m_mantissa = -m_mantissa;
    return d;
}

CalcDecimal CalcDecimal::abs() const
{
    return isNegative() ? -*this : *this;
}

CalcDecimal operator+(const CalcDecimal &a, const CalcDecimal &b)
{
    if (a.m_nan || b.m_nan)
        return CalcDecimal::nan();
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    const int low = std::min(a.m_exponent, b.m_exponent);
    const Int sum = a.m_mantissa * powerOfTen(a.m_exponent - low) + b.m_mantissa * powerOfTen(b.m_exponent - low);
    return CalcDecimal::fromParts(sum, low);
}

CalcDecimal operator-(const CalcDecimal &a, const CalcDecimal &b)
{
    return a + (-b);
}

CalcDecimal operator*(const CalcDecimal &a, const CalcDecimal &b)
{
    if (a.m_nan || b.m_nan)
        return CalcDecimal::nan();
    return CalcDecimal::fromParts(a.m_mantissa * b.m_mantissa, std::int64_t(a.m_exponent) + b.m_exponent);
}

namespace {

// The quotient of two exact values, rounded once to the precision.
CalcDecimal divideExact(const Int &numerator, std::int64_t numeratorExponent, const Int &denominator,
                        std::int64_t denominatorExponent)
{
    if (denominator == 0)
        return CalcDecimal::nan();
    if (numerator == 0)
        return CalcDecimal();
    const bool negative = (numerator < 0) != (denominator < 0);
    const Int n = numerator < 0 ? Int(-numerator) : numerator;
    const Int d = denominator < 0 ? Int(-denominator) : denominator;
    // Two digits more than kept, so the rounding digit is in the quotient; the rest of the
    // quotient cannot turn a digit below five into a half.
    const int scale = std::max(0, CalcDecimal::precision + 2 + digitCount(d) - digitCount(n));
    // The truncated quotient rounds as the exact one would: what it leaves out is less than one
    // unit of its last digit, which never makes a dropped part reach or leave one half.
    const Int quotient = (n * powerOfTen(scale)) / d;
    const std::int64_t exponent = numeratorExponent - denominatorExponent - scale;
    return CalcDecimal::fromParts(negative ? Int(-quotient) : quotient, exponent);
}

} // namespace

CalcDecimal operator/(const CalcDecimal &a, const CalcDecimal &b)
{
    if (a.m_nan || b.m_nan)
        return CalcDecimal::nan();
    return divideExact(a.m_mantissa, a.m_exponent, b.m_mantissa, b.m_exponent);
}

CalcDecimal CalcDecimal::power(std::int64_t n) const
{
    if (m_nan)
        return nan();
    if (n == 0)
        return CalcDecimal(1);
    const std::uint64_t size = n < 0 ? std::uint64_t(-n) : std::uint64_t(n);
    if (isZero())
        return n < 0 ? nan() : CalcDecimal();
    // The exponent alone says when the result is far outside the range, before any big product.
    const std::int64_t magnitudeExponent = std::int64_t(digitCount(m_mantissa < 0 ? Int(-m_mantissa) : m_mantissa)) - 1 + m_exponent;
    if (std::abs(double(magnitudeExponent) * double(size)) > 4000.0 && magnitudeExponent != 0)
        return nan();
    const Int raised = boost::multiprecision::pow(m_mantissa, unsigned(size));
    const std::int64_t exponent = std::int64_t(m_exponent) * std::int64_t(size);
    if (n > 0)
        return fromParts(raised, exponent);
    return divideExact(Int(1), 0, raised, exponent);
}

CalcDecimal CalcDecimal::roundedToPlaces(int places) const
{
    if (m_nan || m_exponent >= -places)
        return *this;
    const bool negative = m_mantissa < 0;
    const Int magnitude = dropDigits(negative ? Int(-m_mantissa) : m_mantissa, -places - m_exponent);
    return fromParts(negative ? Int(-magnitude) : magnitude, -places);
}

bool operator==(const CalcDecimal &a, const CalcDecimal &b)
{
    return !a.m_nan && !b.m_nan && a.m_mantissa == b.m_mantissa && a.m_exponent == b.m_exponent;
}

double CalcDecimal::toDouble() const
{
    if (m_nan)
        return std::numeric_limits<double>::quiet_NaN();
    const std::string text = toCanonicalString().toStdString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QString CalcDecimal::toPlainString() const
{
    if (m_nan)
        return QStringLiteral("NaN");
    const bool negative = m_mantissa < 0;
    std::string digits = (negative ? Int(-m_mantissa) : m_mantissa).str();
    if (m_exponent >= 0) {
        digits.append(size_t(m_exponent), '0');
    } else {
        const size_t fraction = size_t(-m_exponent);
        if (digits.size() <= fraction)
            digits.insert(0, fraction - digits.size() + 1, '0');
        digits.insert(digits.size() - fraction, 1, '.');
    }
    return QString::fromStdString((negative && !isZero() ? "-" : "") + digits);
}

QString CalcDecimal::toCanonicalString() const
{
    if (m_nan)
        return QStringLiteral("NaN");
    return QString::fromStdString(m_mantissa.str()) + QStringLiteral("e") + QString::number(m_exponent);
}
