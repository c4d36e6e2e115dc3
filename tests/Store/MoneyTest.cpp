/*
 * Checks how amounts are turned into text, both from whole fen and from yuan held as a double.
 * fenOfYuan links the two: it gives a count of fen or no value, and the last test uses it to show
 * that both formatters agree in each style.
 */
#include "Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

TEST(MoneyTest, FormatsFenWithGroupedYuanAndSign)
{
    // The smallest qint64 has no positive counterpart in that type, so simply negating it before
    // formatting would overflow. Its text therefore ends in 08 where the largest ends in 07.
    const std::vector<std::pair<qint64, const char *>> money = {
        {0, "¥0.00"}, {5, "¥0.05"}, {99, "¥0.99"}, {123456, "¥1,234.56"}, {100000, "¥1,000.00"},
        {100000000, "¥1,000,000.00"}, {-1, "-¥0.01"}, {-5, "-¥0.05"}, {-100, "-¥1.00"}, {-123456, "-¥1,234.56"},
        {std::numeric_limits<qint64>::max(), "¥92,233,720,368,547,758.07"},
        {std::numeric_limits<qint64>::min(), "-¥92,233,720,368,547,758.08"}};
    for (const auto &[fen, text] : money)
        EXPECT_EQ(formatFen(fen), QString::fromUtf8(text)) << fen;
}

TEST(MoneyTest, YuanRoundsToFenOnlyWhenItFits)
{
    // Half a fen rounds away from zero, so 0.005 gives 1 and -0.005 gives -1. 9e16 yuan still
    // converts, 9.2e16 does not, so the cutoff lies between them. Infinity and NaN give no value.
    const std::vector<std::pair<double, std::optional<qint64>>> amounts = {
        {0.0, 0}, {1234.5, 123450}, {0.005, 1}, {-0.005, -1}, {-12.34, -1234}, {0.1 + 0.2, 30},
        {9e16, 9'000'000'000'000'000'000}, {9.2e16, std::nullopt}, {-9.2e16, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto &[yuan, fen] : amounts)
        EXPECT_EQ(fenOfYuan(yuan), fen) << yuan;
}

TEST(MoneyTest, StylesPlaceSignCurrencyGroupingAndFraction)
{
    struct Case
    {
        double yuan;
        MoneyStyle style;
        const char *text;
    };
    // The standard style puts the sign before the currency and keeps two decimals; amount puts it
    // after, and drops the decimals of 1234 but not of 1e20.
    const Case cases[] = {
        {1234.5, MoneyStyle::standard(), "¥1,234.50"},
        {1234, MoneyStyle::standard(), "¥1,234.00"},
        {-20, MoneyStyle::standard(), "-¥20.00"},
        {1234, MoneyStyle::amount(), "¥1,234"},
        {1234.5, MoneyStyle::amount(), "¥1,234.50"},
        {-20, MoneyStyle::amount(), "¥-20"},
        {1e20, MoneyStyle::amount(), "¥100,000,000,000,000,000,000.00"},
        {3280, MoneyStyle::grouped(), "3,280"},
        {12.5, MoneyStyle::grouped(), "12.50"},
        {-1234567.891, MoneyStyle::grouped(), "-1,234,567.89"},
        {3280, MoneyStyle::plain(), "3280"},
        {-0.5, MoneyStyle::plain(), "-0.50"},
        {0.1 + 0.2, MoneyStyle::plain(), "0.30"},
        {std::numeric_limits<double>::quiet_NaN(), MoneyStyle::amount(), "¥nan"},
        {-std::numeric_limits<double>::infinity(), MoneyStyle::plain(), "-inf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatYuan(c.yuan, c.style), QString::fromUtf8(c.text));
        // The same amount in fen reads the same, wherever it fits.
        if (const auto fen = fenOfYuan(c.yuan); fen && std::abs(c.yuan) < 1e15) {
            EXPECT_EQ(formatFen(*fen, c.style), QString::fromUtf8(c.text));
        }
    }
}
