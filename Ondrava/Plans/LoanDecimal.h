#pragma once

#include <QString>
#include <QtGlobal>

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <optional>

// An exact decimal of the loan calculator: magnitude × 10^exponent. Every operation handed back
// to a caller is rounded to 50 significant digits, half to even, so that schedules come out the
// same to the fen on every machine. Arithmetic takes and gives non-negative values only; the
// sign exists so that a parsed negative text can be refused.
class LoanDecimal
{
public:
    // Boost's cpp_int with room for 154 digits inside the value: the figures of a schedule
    // never reach the heap, while a long typed numeral still fits.
    using Magnitude = boost::multiprecision::number<boost::multiprecision::cpp_int_backend<
        512, 0, boost::multiprecision::signed_magnitude, boost::multiprecision::unchecked,
        std::allocator<boost::multiprecision::limb_type>>>;
    enum class Rounding { HalfUp, HalfEven };

    static constexpr int precision = 50;
    static constexpr int quotientDigits = 53;
    static constexpr int powerPrecision = 60;

    Magnitude magnitude; // never negative
    qint64 exponent = 0;
    bool negative = false;

    LoanDecimal() = default;
    LoanDecimal(Magnitude magnitude, qint64 exponent) : magnitude(std::move(magnitude)), exponent(exponent) {}
    static LoanDecimal fromInteger(std::uint64_t value);

    bool isZero() const { return magnitude.is_zero(); }
    qint64 digitCount() const { return digitCount(magnitude); }

    // Digits, an optional leading minus and an optional fraction; kept exactly, not rounded.
    // Throws PlanError label + "不是数字：" + text.
    static LoanDecimal parse(const QString &text, const QString &label);

    // Magnitudes.
    static qint64 digitCount(const Magnitude &m);
    static const Magnitude &powerOfTen(qint64 k);
    // m × 10^k, m ÷ 10^k cut towards zero, and m ÷ 10^k rounded (k at least 1).
    static Magnitude shiftedLeft(const Magnitude &m, qint64 k);
    static Magnitude truncated(const Magnitude &m, qint64 k);
    static Magnitude rounded(const Magnitude &m, qint64 k, Rounding mode);

    static LoanDecimal normalized(Magnitude m, qint64 exponent, qint64 budget);
    static LoanDecimal divided(const LoanDecimal &x, const LoanDecimal &y);
    static LoanDecimal power(const LoanDecimal &b, std::uint64_t n);
    // Half up at the units digit; none when it leaves the signed 64-bit range.
    static std::optional<qint64> toInt64(const LoanDecimal &x);

    // Sum, difference (a ≥ b) and product, rounded to 50 digits.
    static LoanDecimal sum(const LoanDecimal &a, const LoanDecimal &b);
    static LoanDecimal difference(const LoanDecimal &a, const LoanDecimal &b);
    static LoanDecimal product(const LoanDecimal &a, const LoanDecimal &b);
};
