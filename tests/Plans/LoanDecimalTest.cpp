/*
 * Checks the decimal arithmetic behind the loan figures. Table rows and literals enter through
 * `parsed`, run through one `LoanDecimal` operation, and are compared as digits plus exponent
 * after `canonical` has removed the freedom to write one value in several ways. Further tests pin
 * down the accepted text forms, rounding at the digit budget, the 64-bit limits and very long
 * input. Refusals arrive as `PlanError` and are compared by message.
 */
#include "LoanCalc.h"
#include "LoanDecimal.h"
#include "PlanError.h"

#include <gtest/gtest.h>

namespace {

struct TableRow
{
    // `b` is appended to the trace text for each row, so it must be a non-null string even for
    // "fen", which computes from `a` alone.
    const char *operation;
    const char *a;
    const char *b;
    const char *digits;
    qint64 exponent;
};

const TableRow kTable[] = {
#include "LoanDecimalTable.inc"
};

// The value with trailing zeros moved into the exponent, so that equal values compare equal.
std::pair<std::string, qint64> canonical(const LoanDecimal &value)
{
    // Zero gets one fixed form, since its exponent carries no value: 0 and 0.00 both become {"0",
    // 0}.
    if (value.isZero())
        return {"0", 0};
    std::string text = value.magnitude.str();
    qint64 exponent = value.exponent;
    // 1200 with exponent -2 becomes 12 with exponent 0. The size check keeps at least one digit.
    while (text.size() > 1 && text.back() == '0') {
        text.pop_back();
        ++exponent;
    }
    return {text, exponent};
}

LoanDecimal parsed(const char *text)
{
    return LoanDecimal::parse(QString::fromLatin1(text), QStringLiteral("x"));
}

// Gives back an empty string when nothing is thrown; an exception of another type passes through
// and fails the test.
QString decimalErrorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const PlanError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(LoanDecimal, MatchesIndependentTable)
{
    for (const TableRow &row : kTable) {
        SCOPED_TRACE(std::string(row.operation) + " " + row.a + " " + row.b);
        const std::string op = row.operation;
        LoanDecimal result;
        if (op == "div") {
            result = LoanDecimal::divided(parsed(row.a), parsed(row.b));
        } else if (op == "mul") {
            result = LoanDecimal::product(parsed(row.a), parsed(row.b));
        } else if (op == "add") {
            result = LoanDecimal::sum(parsed(row.a), parsed(row.b));
        } else if (op == "sub") {
            result = LoanDecimal::difference(parsed(row.a), parsed(row.b));
        } else if (op == "pow") {
            result = LoanDecimal::power(parsed(row.a), std::stoull(row.b));
        } else if (op == "fen") {
            const auto fen = LoanDecimal::toInt64(parsed(row.a));
            ASSERT_TRUE(fen.has_value());
            // The cast is for results of zero or more; a negative one would wrap to a huge
            // unsigned number.
            result = LoanDecimal::fromInteger(std::uint64_t(*fen));
        }
        // Results are held to 50 digits, whereas parsing keeps all it is given, as the 70 sevens
        // below show.
        EXPECT_LE(result.digitCount(), 50);
        const auto [digits, exponent] = canonical(result);
        EXPECT_EQ(digits, row.digits);
        EXPECT_EQ(exponent, row.exponent);
    }
}

TEST(LoanDecimal, ParsesExactlyAndRefusesOtherForms)
{
    const LoanDecimal tenth = parsed("0.1");
    EXPECT_EQ(tenth.magnitude, LoanDecimal::Magnitude{1});
    EXPECT_EQ(tenth.exponent, -1);
    EXPECT_EQ(parsed("007").magnitude, LoanDecimal::Magnitude{7});
    EXPECT_FALSE(parsed("-0.00").negative);
    EXPECT_TRUE(parsed("-0.5").negative);
    EXPECT_EQ(canonical(parsed(" \t4.9 ")).first, "49");
    const std::string seventy(70, '7');
    EXPECT_EQ(parsed(seventy.c_str()).digitCount(), 70);

    // Space and tab around a number are dropped, yet a trailing newline is refused, and so is a
    // full-width digit.
    for (const char *text : {"1.", ".5", "+1", "1e3", "1,000", "5%", "", "4.9\n", "--1", "１"}) {
        SCOPED_TRACE(text);
        const QString input = QString::fromUtf8(text);
        EXPECT_EQ(decimalErrorOf([&] { LoanDecimal::parse(input, QStringLiteral("年利率")); }),
                  QStringLiteral("年利率不是数字：") + input);
    }
}

TEST(LoanDecimal, RoundsAsSpecifiedAtTheEdges)
{
    const auto norm = [](const char *text, int budget) {
        const LoanDecimal value = parsed(text);
        return canonical(LoanDecimal::normalized(value.magnitude, value.exponent, budget));
    };
    // Ties go to the even digit: 12.5 gives 12 and 13.5 gives 14. In 0.1251 the rest is above
    // half, so 12 becomes 13.
    EXPECT_EQ(norm("0.125", 2), std::make_pair(std::string("12"), qint64(-2)));
    EXPECT_EQ(norm("0.135", 2), std::make_pair(std::string("14"), qint64(-2)));
    EXPECT_EQ(norm("0.1251", 2), std::make_pair(std::string("13"), qint64(-2)));

    const std::string nines(51, '9');
    const LoanDecimal big = parsed(nines.c_str());
    const LoanDecimal rounded = LoanDecimal::normalized(big.magnitude, big.exponent, 50);
    EXPECT_EQ(rounded.digitCount(), 50);
    // Rounding 51 nines carries into 10^51. Held in 50 digits that is 10^49 with exponent 2, so
    // the carry costs a second shift.
    EXPECT_EQ(rounded.exponent, 2);

    const LoanDecimal eighth = LoanDecimal::divided(parsed("1"), parsed("8"));
    EXPECT_EQ(eighth.digitCount(), 50);
    // An exact quotient is still filled to 50 digits: 125 and 47 zeros, times 10^-50.
    EXPECT_EQ(eighth.exponent, -50);

    EXPECT_EQ(LoanDecimal::toInt64(parsed("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_FALSE(LoanDecimal::toInt64(parsed("9223372036854775808")).has_value());
    EXPECT_FALSE(LoanDecimal::toInt64(parsed("9223372036854775807.5")).has_value());
    // The magnitude is just 1, but 10^19 is past the 64-bit maximum of about 9.22 × 10^18, so the
    // exponent has to count in the range check.
    EXPECT_FALSE(LoanDecimal::toInt64(LoanDecimal(LoanDecimal::Magnitude{1}, 19)).has_value());
    EXPECT_EQ(canonical(LoanDecimal::power(parsed("3.7"), 0)).first, "1");
}

TEST(LoanDecimal, LongInputsStayBounded)
{
    // A megabyte of digits: parsed, divided and converted in linear time.
    const QString digits(1'000'000, u'9');
    const LoanDecimal huge = LoanDecimal::parse(digits, QStringLiteral("x"));
    EXPECT_EQ(LoanDecimal::divided(huge, LoanDecimal::fromInteger(100)).digitCount(), 50);
    EXPECT_FALSE(LoanDecimal::toInt64(huge).has_value());
    EXPECT_EQ(decimalErrorOf([&] { LoanCalc::compute({100, 1, digits, LoanCalc::Method::EqualPayment, Day{2024, 1, 1}, {}, {}}); }),
              QStringLiteral("金额过大"));
}
