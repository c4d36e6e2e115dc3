#include "LoanDecimal.h"

#include "HorizontalSpace.h"
#include "PlanError.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using Magnitude = LoanDecimal::Magnitude;

// Outside the calculator's contract: a fault in the caller, never an answer for the user.
[[noreturn]] void programmingError(const char *what)
{
    throw std::logic_error(what);
}

// Significant digits of a typed numeral kept as they are; far more than any rounding looks at.
constexpr qsizetype kLongestNumeral = 1000;

// Cuts up to this many digits word by word; a longer cut is one long division.
constexpr qint64 kShortCut = 80;

// Every figure of a schedule stays within a few dozen digits: their powers of ten are made once.
constexpr qint64 kTabledPowers = 256;

const std::array<Magnitude, kTabledPowers> &tabledPowers()
{
    static const std::array<Magnitude, kTabledPowers> powers = [] {
        std::array<Magnitude, kTabledPowers> out;
        out[0] = 1;
        for (qint64 k = 1; k < kTabledPowers; ++k)
            out[size_t(k)] = out[size_t(k - 1)] * 10;
        return out;
    }();
    return powers;
}

// Whole digits of a numeral, most significant first, as a number. Digits are gathered in
// blocks of 19 and the blocks joined pairwise, level by level, so that a long numeral costs a
// few large multiplications instead of one per block.
Magnitude fromDigits(QStringView digits)
{
    constexpr qsizetype block = 19;
    std::vector<Magnitude> parts; // least significant block first
    parts.reserve(size_t(digits.size() / block + 1));
    for (qsizetype end = digits.size(); end > 0; end -= block) {
        const qsizetype start = std::max<qsizetype>(0, end - block);
        std::uint64_t value = 0;
        for (qsizetype i = start; i < end; ++i)
            value = value * 10 + std::uint64_t(digits.at(i).unicode() - u'0');
        parts.emplace_back(value);
    }
    Magnitude scale = LoanDecimal::powerOfTen(block);
    while (parts.size() > 1) {
        std::vector<Magnitude> joined;
        joined.reserve(parts.size() / 2 + 1);
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            joined.push_back(parts[i + 1] * scale + parts[i]);
        if (parts.size() % 2)
            joined.push_back(std::move(parts.back()));
        parts = std::move(joined);
        if (parts.size() > 1)
            scale *= scale;
    }
    return parts.empty() ? Magnitude() : std::move(parts.front());
}

} // namespace

LoanDecimal LoanDecimal::fromInteger(std::uint64_t value)
{
    return LoanDecimal(Magnitude(value), 0);
}

LoanDecimal LoanDecimal::parse(const QString &text, const QString &label)
{
    static const QRegularExpression pattern(QStringLiteral("\\A-?[0-9]+(\\.[0-9]+)?\\z"));
    // Spaces and tabs are padding; a line break is part of the text and fails the pattern.
    QString body = trimmedHorizontalSpace(text);
    if (!pattern.match(body).hasMatch())
        throw PlanError(label + QStringLiteral("不是数字：") + text);
    bool negative = false;
    if (body.startsWith(u'-')) {
        negative = true;
        body.remove(0, 1);
    }
    const qsizetype point = body.indexOf(u'.');
    qint64 exponent = 0;
    if (point >= 0) {
        exponent = -(body.size() - point - 1);
        body.remove(point, 1);
    }
    // Leading zeros say nothing, trailing ones only move the exponent.
    qsizetype first = 0;
    while (first < body.size() && body.at(first) == u'0')
        ++first;
    qsizetype last = body.size();
    while (last > first && body.at(last - 1) == u'0')
        --last;
    exponent += body.size() - last;
    QStringView significant = QStringView(body).mid(first, last - first);
    // A numeral longer than any figure needs keeps its first digits and a last 1 that stands for
    // the (non-zero) rest: its roundings, and those of its quotients by shorter numbers, come
    // out as for the whole numeral, and a megabyte of digits costs little more than reading it.
    bool cut = false;
    if (significant.size() > kLongestNumeral) {
        exponent += significant.size() - kLongestNumeral;
        significant = significant.left(kLongestNumeral);
        cut = true;
    }
    Magnitude magnitude = fromDigits(significant);
    if (cut) {
        magnitude = magnitude * 10 + 1;
        exponent -= 1;
    }
    LoanDecimal out(std::move(magnitude), exponent);
    out.negative = negative && !out.isZero();
    return out;
}

const Magnitude &LoanDecimal::powerOfTen(qint64 k)
{
    if (k < 0)
        programmingError("LoanDecimal::powerOfTen: negative power");
    if (k < kTabledPowers)
        return tabledPowers()[size_t(k)];
    // Only a very long typed numeral gets here, a few times in a row with the same power.
    thread_local qint64 lastPower = -1;
    thread_local Magnitude lastValue;
    if (k != lastPower) {
        lastValue = boost::multiprecision::pow(Magnitude(10), unsigned(k));
        lastPower = k;
    }
    return lastValue;
}

qint64 LoanDecimal::digitCount(const Magnitude &m)
{
    if (m.is_zero())
        return 0;
    // 2^b ≤ m < 2^(b+1): the digit count is that of 2^b or one more, and a comparison tells
    // only when a power of ten lies between the two.
    constexpr double log10of2 = 0.30102999566398119521;
    const double b = double(boost::multiprecision::msb(m));
    const qint64 low = qint64(std::floor(b * log10of2)) + 1;
    const qint64 high = qint64(std::floor((b + 1) * log10of2)) + 1;
    if (low == high)
        return low;
    return m >= powerOfTen(low) ? high : low;
}

Magnitude LoanDecimal::shiftedLeft(const Magnitude &m, qint64 k)
{
    if (k < 0)
        programmingError("LoanDecimal::shiftedLeft: negative shift");
    if (m.is_zero() || k == 0)
        return m;
    return m * powerOfTen(k);
}

Magnitude LoanDecimal::truncated(const Magnitude &m, qint64 k)
{
    if (k < 0)
        programmingError("LoanDecimal::truncated: negative count");
    if (k == 0)
        return m;
    if (k > digitCount(m))
        return Magnitude();
    return m / powerOfTen(k);
}

Magnitude LoanDecimal::rounded(const Magnitude &m, qint64 k, Rounding mode)
{
    if (k < 1)
        programmingError("LoanDecimal::rounded: at least one digit");
    // Below 10^(k-1) the cut part is less than half.
    if (k > digitCount(m))
        return Magnitude();
    Magnitude quotient;
    int side = 0; // the cut part against half a unit: below, at or above
    if (k <= kShortCut) {
        // A figure of a schedule: digits go in steps of one machine word, the last one alone.
        quotient = m;
        bool below = false;
        for (qint64 left = k - 1; left > 0;) {
            const qint64 step = std::min<qint64>(left, 19);
            const auto divisor = powerOfTen(step).convert_to<std::uint64_t>();
            below = below || boost::multiprecision::integer_modulus(quotient, divisor) != 0;
            quotient /= divisor;
            left -= step;
        }
        const unsigned digit = boost::multiprecision::integer_modulus(quotient, 10u);
        quotient /= 10u;
        side = digit != 5 ? (digit < 5 ? -1 : 1) : (below ? 1 : 0);
    } else {
        Magnitude remainder;
        boost::multiprecision::divide_qr(m, powerOfTen(k), quotient, remainder);
        // Twice the remainder against 10^k.
        remainder <<= 1;
        side = remainder.compare(powerOfTen(k));
    }
    const bool up = mode == Rounding::HalfUp ? side >= 0
                                             : side > 0 || (side == 0 && boost::multiprecision::bit_test(quotient, 0));
    if (up)
        ++quotient;
    return quotient;
}

LoanDecimal LoanDecimal::normalized(Magnitude m, qint64 exponent, qint64 budget)
{
    const qint64 n = digitCount(m);
    if (n <= budget)
        return LoanDecimal(std::move(m), exponent);
    Magnitude r = rounded(m, n - budget, Rounding::HalfEven);
    exponent += n - budget;
    // Rounding up may carry into one more digit (999… to 1000…), which is a whole ten.
    if (r == powerOfTen(budget)) {
        r = powerOfTen(budget - 1);
        exponent += 1;
    }
    return LoanDecimal(std::move(r), exponent);
}

LoanDecimal LoanDecimal::divided(const LoanDecimal &x, const LoanDecimal &y)
{
    if (y.isZero())
        programmingError("LoanDecimal::divided: zero divisor");
    if (x.isZero())
        return LoanDecimal();
    const qint64 s = std::max<qint64>(quotientDigits - (digitCount(x.magnitude) - digitCount(y.magnitude)), 0);
    Magnitude quotient, remainder;
    boost::multiprecision::divide_qr(shiftedLeft(x.magnitude, s), y.magnitude, quotient, remainder);
    qint64 exponent = x.exponent - y.exponent - s;
    if (!remainder.is_zero()) {
        // A sticky 1: the true quotient lies above q, so it never rounds as an exact half.
        quotient = quotient * 10 + 1;
        exponent -= 1;
    }
    return normalized(std::move(quotient), exponent, precision);
}

LoanDecimal LoanDecimal::power(const LoanDecimal &b, std::uint64_t n)
{
    LoanDecimal result = fromInteger(1);
    if (n == 0)
        return result;
    // Products inside the power keep 60 digits, half to even; the base itself is taken whole.
    LoanDecimal base = b;
    while (true) {
        if (n & 1u)
            result = normalized(result.magnitude * base.magnitude, result.exponent + base.exponent, powerPrecision);
        if (n < 2)
            return normalized(std::move(result.magnitude), result.exponent, precision);
        base = normalized(base.magnitude * base.magnitude, base.exponent * 2, powerPrecision);
        n /= 2;
    }
}

std::optional<qint64> LoanDecimal::toInt64(const LoanDecimal &x)
{
    if (x.negative)
        programmingError("LoanDecimal::toInt64: negative value");
    Magnitude m = x.magnitude;
    if (x.exponent < 0) {
        m = rounded(m, -x.exponent, Rounding::HalfUp);
    } else if (x.exponent > 0) {
        if (m.is_zero())
            return qint64(0);
        if (digitCount(m) + x.exponent >= 20)
            return std::nullopt;
        m = shiftedLeft(m, x.exponent);
    }
    if (m > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return m.convert_to<qint64>();
}

LoanDecimal LoanDecimal::sum(const LoanDecimal &a, const LoanDecimal &b)
{
    if (a.isZero())
        return normalized(b.magnitude, b.exponent, precision);
    if (b.isZero())
        return normalized(a.magnitude, a.exponent, precision);
    const qint64 e = std::min(a.exponent, b.exponent);
    return normalized(shiftedLeft(a.magnitude, a.exponent - e) + shiftedLeft(b.magnitude, b.exponent - e), e, precision);
}

LoanDecimal LoanDecimal::difference(const LoanDecimal &a, const LoanDecimal &b)
{
    if (b.isZero())
        return normalized(a.magnitude, a.exponent, precision);
    const qint64 e = a.isZero() ? b.exponent : std::min(a.exponent, b.exponent);
    const Magnitude left = shiftedLeft(a.magnitude, a.exponent - e);
    const Magnitude right = shiftedLeft(b.magnitude, b.exponent - e);
    if (left < right)
        programmingError("LoanDecimal::difference: the first operand is smaller");
    return normalized(left - right, e, precision);
}

LoanDecimal LoanDecimal::product(const LoanDecimal &a, const LoanDecimal &b)
{
    return normalized(a.magnitude * b.magnitude, a.exponent + b.exponent, precision);
}
