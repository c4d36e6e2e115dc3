#include "Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

TEST(MoneyTest, FormatsFenWithGroupedYuanAndSign)
{
    const std::vector<std::pair<qint64, const char *>> money = {
        {0, "¥0.00"}, {5, "¥0.05"}, {99, "¥0.99"}, {123456, "¥1,234.56"}, {100000, "¥1,000.00"},
        {100000000, "¥1,000,000.00"}, {-1, "-¥0.01"}, {-5, "-¥0.05"}, {-100, "-¥1.00"}, {-123456, "-¥1,234.56"},
        {std::numeric_limits<qint64>::max(), "¥92,233,720,368,547,758.07"},
        {std::numeric_limits<qint64>::min(), "-¥92,233,720,368,547,758.08"}};
    for (const auto &[fen, text] : money)
        EXPECT_EQ(formatFen(fen), QString::fromUtf8(text)) << fen;
}
