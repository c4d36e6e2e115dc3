#include "LoanDecimal.h"

#include "HorizontalSpace.h"
#include "PlanError.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint64_t kBase = LoanDecimal::base;

const std::uint32_t kPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

void trimTop(LoanDecimal::Magnitude &m)
{
    while (!m.empty() && m.back() == 0)
        m.pop_back();
}

// Outside the calculator's contract: a fault in the caller, never an answer for the user.
[[noreturn]] void programmingError(const char *what)
{
    throw std::logic_error(what);
}

LoanDecimal::Magnitude shortTimes(const LoanDecimal::Magnitude &a, std::uint32_t factor)
{
    LoanDecimal::Magnitude out;
    if (a.empty() || factor == 0)
        return out;
    out.reserve(a.size() + 1);
    std::uint64_t carry = 0;
    for (std::uint32_t limb : a) {
        const std::uint64_t p = std::uint64_t(limb) * factor + carry;
        out.push_back(std::uint32_t(p % kBase));
        carry = p / kBase;
    }
    if (carry)
        out.push_back(std::uint32_t(carry));
    trimTop(out);
    return out;
}

// Whole-number division; the quotient and whether the remainder is zero.
std::pair<LoanDecimal::Magnitude, bool> divideWhole(const LoanDecimal::Magnitude &u0, const LoanDecimal::Magnitude &v0)
{
    using M = LoanDecimal::Magnitude;
    if (LoanDecimal::isLess(u0, v0))
        return {M(), u0.empty()};
    if (v0.size() == 1) {
        const std::uint64_t d = v0[0];
        M q(u0.size(), 0);
        std::uint64_t rem = 0;
        for (size_t i = u0.size(); i-- > 0;) {
            const std::uint64_t cur = rem * kBase + u0[i];
            q[i] = std::uint32_t(cur / d);
            rem = cur % d;
        }
        trimTop(q);
        return {q, rem == 0};
    }
    // Knuth's algorithm D in base 10^9.
    const std::uint32_t scale = std::uint32_t(kBase / (std::uint64_t(v0.back()) + 1));
    M u = scale == 1 ? u0 : shortTimes(u0, scale);
    M v = scale == 1 ? v0 : shortTimes(v0, scale);
    const size_t n = v.size();
    if (u.size() == u0.size())
        u.push_back(0);
    if (u.size() < n + 1)
        u.resize(n + 1, 0);
    const size_t m = u.size() - n - 1;
    M q(m + 1, 0);
    for (size_t j = m + 1; j-- > 0;) {
        const std::uint64_t top = std::uint64_t(u[j + n]) * kBase + u[j + n - 1];
        std::uint64_t qhat = top / v[n - 1];
        std::uint64_t rhat = top % v[n - 1];
        while (qhat >= kBase || qhat * v[n - 2] > rhat * kBase + u[j + n - 2]) {
            --qhat;
            rhat += v[n - 1];
            if (rhat >= kBase)
                break;
        }
        std::int64_t borrow = 0;
        std::uint64_t carry = 0;
        for (size_t i = 0; i < n; ++i) {
            const std::uint64_t p = qhat * v[i] + carry;
            carry = p / kBase;
            std::int64_t t = std::int64_t(u[i + j]) - std::int64_t(p % kBase) - borrow;
            borrow = t < 0 ? 1 : 0;
            if (t < 0)
                t += std::int64_t(kBase);
            u[i + j] = std::uint32_t(t);
        }
        std::int64_t t = std::int64_t(u[j + n]) - std::int64_t(carry) - borrow;
        if (t < 0) {
            // qhat was one too large: add the divisor back.
            u[j + n] = std::uint32_t(t + std::int64_t(kBase));
            --qhat;
            std::uint64_t c = 0;
            for (size_t i = 0; i < n; ++i) {
                const std::uint64_t s = std::uint64_t(u[i + j]) + v[i] + c;
                u[i + j] = std::uint32_t(s % kBase);
                c = s / kBase;
            }
            u[j + n] = std::uint32_t((std::uint64_t(u[j + n]) + c) % kBase);
        } else {
            u[j + n] = std::uint32_t(t);
        }
        q[j] = std::uint32_t(qhat);
    }
    trimTop(q);
    const bool exact = std::all_of(u.begin(), u.end(), [](std::uint32_t limb) { return limb == 0; });
    return {q, exact};
}

// Keeps at most `budget` digits of a product inside the power, half to even.
void reduceTo(LoanDecimal::Magnitude &m, qint64 &exponent, qint64 budget)
{
    const qint64 n = LoanDecimal::digitCount(m);
    if (n <= budget)
        return;
    m = LoanDecimal::rounded(m, n - budget, LoanDecimal::Rounding::HalfEven);
    exponent += n - budget;
    if (LoanDecimal::digitCount(m) > budget) {
        m = LoanDecimal::truncated(m, 1);
        exponent += 1;
    }
}

} // namespace

LoanDecimal LoanDecimal::fromInteger(std::uint64_t value)
{
    Magnitude m;
    while (value) {
        m.push_back(std::uint32_t(value % kBase));
        value /= kBase;
    }
    return LoanDecimal(std::move(m), 0);
}

LoanDecimal LoanDecimal::parse(const QString &text, const QString &label)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // Spaces and tabs are padding; a line break is part of the text and fails the pattern.
    QString body = trimmedHorizontalSpace(text);
    const QString message = label + QStringLiteral("不是数字：") + text;
    if (!pattern.match(body).hasMatch())
        throw PlanError(message);
    bool negative = false;
    if (body.startsWith(u'-')) {
        negative = true;
        body.remove(0, 1);
    }
    const qsizetype point = body.indexOf(u'.');
    QString digits = body;
    qint64 exponent = 0;
    if (point >= 0) {
        exponent = -(body.size() - point - 1);
        digits = body.left(point) + body.mid(point + 1);
    }
    Magnitude m;
    m.reserve(size_t(digits.size() / 9 + 1));
    for (qsizetype end = digits.size(); end > 0; end -= 9) {
        const qsizetype start = std::max<qsizetype>(0, end - 9);
        std::uint32_t limb = 0;
        for (qsizetype i = start; i < end; ++i) {
            const char16_t c = digits.at(i).unicode();
            if (c < u'0' || c > u'9')
                throw PlanError(message);
            limb = limb * 10 + std::uint32_t(c - u'0');
        }
        m.push_back(limb);
    }
    trimTop(m);
    LoanDecimal out(std::move(m), exponent);
    out.negative = negative && !out.isZero();
    return out;
}

qint64 LoanDecimal::digitCount(const Magnitude &m)
{
    if (m.empty())
        return 0;
    qint64 top = 1;
    while (top < 10 && m.back() >= kPow10[top])
        ++top;
    return 9 * qint64(m.size() - 1) + top;
}

LoanDecimal::Magnitude LoanDecimal::plus(const Magnitude &a, const Magnitude &b)
{
    const Magnitude &longer = a.size() >= b.size() ? a : b;
    const Magnitude &shorter = a.size() >= b.size() ? b : a;
    Magnitude out;
    out.reserve(longer.size() + 1);
    std::uint64_t carry = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        std::uint64_t s = std::uint64_t(longer[i]) + (i < shorter.size() ? shorter[i] : 0) + carry;
        carry = s >= kBase ? 1 : 0;
        out.push_back(std::uint32_t(s - carry * kBase));
    }
    if (carry)
        out.push_back(1);
    trimTop(out);
    return out;
}

LoanDecimal::Magnitude LoanDecimal::minus(const Magnitude &a, const Magnitude &b)
{
    if (isLess(a, b))
        programmingError("LoanDecimal::minus: the first operand is smaller");
    Magnitude out;
    out.reserve(a.size());
    std::int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        std::int64_t d = std::int64_t(a[i]) - (i < b.size() ? std::int64_t(b[i]) : 0) - borrow;
        borrow = d < 0 ? 1 : 0;
        out.push_back(std::uint32_t(d + borrow * std::int64_t(kBase)));
    }
    trimTop(out);
    return out;
}

LoanDecimal::Magnitude LoanDecimal::times(const Magnitude &a, const Magnitude &b)
{
    if (a.empty() || b.empty())
        return {};
    if (a.size() == 1)
        return shortTimes(b, a[0]);
    if (b.size() == 1)
        return shortTimes(a, b[0]);
    Magnitude out(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == 0)
            continue;
        std::uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t p = std::uint64_t(a[i]) * b[j] + out[i + j] + carry;
            out[i + j] = std::uint32_t(p % kBase);
            carry = p / kBase;
        }
        out[i + b.size()] = std::uint32_t(carry);
    }
    trimTop(out);
    return out;
}

LoanDecimal::Magnitude LoanDecimal::shiftedLeft(const Magnitude &m, qint64 k)
{
    if (k < 0)
        programmingError("LoanDecimal::shiftedLeft: negative shift");
    if (m.empty())
        return {};
    Magnitude out = (k % 9) ? shortTimes(m, kPow10[k % 9]) : m;
    out.insert(out.begin(), size_t(k / 9), 0);
    return out;
}

LoanDecimal::Magnitude LoanDecimal::truncated(const Magnitude &m, qint64 k)
{
    if (k < 0)
        programmingError("LoanDecimal::truncated: negative count");
    const qint64 drop = k / 9;
    if (drop >= qint64(m.size()))
        return {};
    Magnitude out(m.begin() + drop, m.end());
    const std::uint32_t divisor = kPow10[k % 9];
    if (divisor > 1) {
        std::uint64_t rem = 0;
        for (size_t i = out.size(); i-- > 0;) {
            const std::uint64_t cur = rem * kBase + out[i];
            out[i] = std::uint32_t(cur / divisor);
            rem = cur % divisor;
        }
    }
    trimTop(out);
    return out;
}

int LoanDecimal::digitAt(const Magnitude &m, qint64 index)
{
    if (index < 0)
        return 0;
    const qint64 limb = index / 9;
    if (limb >= qint64(m.size()))
        return 0;
    return int((m[size_t(limb)] / kPow10[index % 9]) % 10);
}

LoanDecimal::Magnitude LoanDecimal::rounded(const Magnitude &m, qint64 k, Rounding mode)
{
    if (k < 1)
        programmingError("LoanDecimal::rounded: at least one digit");
    Magnitude q = truncated(m, k);
    const int d = digitAt(m, k - 1);
    bool up = false;
    if (mode == Rounding::HalfUp) {
        up = d >= 5;
    } else if (d > 5) {
        up = true;
    } else if (d == 5) {
        bool below = false;
        // Any non-zero digit under the half: whole limbs first, then the digits of the limb.
        const qint64 position = k - 1;
        const qint64 fullLimbs = std::min<qint64>(position / 9, qint64(m.size()));
        for (qint64 i = 0; i < fullLimbs && !below; ++i)
            below = m[size_t(i)] != 0;
        if (!below && position / 9 < qint64(m.size()))
            below = (m[size_t(position / 9)] % kPow10[position % 9]) != 0;
        up = below || (!q.empty() && (q[0] & 1u));
    }
    return up ? plus(q, Magnitude{1}) : q;
}

bool LoanDecimal::isLess(const Magnitude &a, const Magnitude &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return false;
}

LoanDecimal LoanDecimal::normalized(Magnitude m, qint64 exponent, qint64 budget)
{
    const qint64 n = digitCount(m);
    if (n <= budget)
        return LoanDecimal(std::move(m), exponent);
    Magnitude r = rounded(m, n - budget, Rounding::HalfEven);
    exponent += n - budget;
    if (digitCount(r) > budget) {
        r = truncated(r, 1);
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
    auto [q, exact] = divideWhole(shiftedLeft(x.magnitude, s), y.magnitude);
    qint64 exponent = x.exponent - y.exponent - s;
    if (!exact) {
        // A sticky 1: the true quotient lies above q, so it never rounds as an exact half.
        q = plus(shortTimes(q, 10), Magnitude{1});
        exponent -= 1;
    }
    return normalized(std::move(q), exponent, precision);
}

LoanDecimal LoanDecimal::power(const LoanDecimal &b, std::uint64_t n)
{
    LoanDecimal result = fromInteger(1);
    if (n == 0)
        return result;
    Magnitude base = b.magnitude;
    qint64 baseExponent = b.exponent;
    while (true) {
        if (n & 1u) {
            result.magnitude = times(result.magnitude, base);
            result.exponent += baseExponent;
            reduceTo(result.magnitude, result.exponent, powerPrecision);
        }
        if (n < 2)
            return normalized(std::move(result.magnitude), result.exponent, precision);
        base = times(base, base);
        baseExponent *= 2;
        reduceTo(base, baseExponent, powerPrecision);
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
        if (m.empty())
            return qint64(0);
        if (digitCount(m) + x.exponent >= 20)
            return std::nullopt;
        m = shiftedLeft(m, x.exponent);
    }
    if (m.size() > 3)
        return std::nullopt;
    unsigned __int128 v = 0;
    for (size_t i = m.size(); i-- > 0;) {
        v = v * kBase + m[i];
        if (v > static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
    }
    return qint64(v);
}

LoanDecimal LoanDecimal::sum(const LoanDecimal &a, const LoanDecimal &b)
{
    if (a.isZero())
        return normalized(b.magnitude, b.exponent, precision);
    if (b.isZero())
        return normalized(a.magnitude, a.exponent, precision);
    const qint64 e = std::min(a.exponent, b.exponent);
    return normalized(plus(shiftedLeft(a.magnitude, a.exponent - e), shiftedLeft(b.magnitude, b.exponent - e)), e, precision);
}

LoanDecimal LoanDecimal::difference(const LoanDecimal &a, const LoanDecimal &b)
{
    if (b.isZero())
        return normalized(a.magnitude, a.exponent, precision);
    const qint64 e = a.isZero() ? b.exponent : std::min(a.exponent, b.exponent);
    return normalized(minus(shiftedLeft(a.magnitude, a.exponent - e), shiftedLeft(b.magnitude, b.exponent - e)), e, precision);
}

LoanDecimal LoanDecimal::product(const LoanDecimal &a, const LoanDecimal &b)
{
    return normalized(times(a.magnitude, b.magnitude), a.exponent + b.exponent, precision);
}
