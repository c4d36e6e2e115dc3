#include "ClientRateLimit.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(ClientRateLimitTest, EachClientHasItsCountWithinTheWindow)
{
    ClientRateLimit limit(2, 1000);
    EXPECT_TRUE(limit.take(QStringLiteral("a"), 0));
    EXPECT_TRUE(limit.take(QStringLiteral("a"), 10));
    EXPECT_FALSE(limit.take(QStringLiteral("a"), 20));
    EXPECT_TRUE(limit.exhausted(QStringLiteral("a"), 999));
    EXPECT_TRUE(limit.take(QStringLiteral("b"), 20));
    // The window ends, and so does a clock set back.
    EXPECT_FALSE(limit.exhausted(QStringLiteral("a"), 1000));
    EXPECT_TRUE(limit.take(QStringLiteral("a"), 1000));
    EXPECT_TRUE(limit.take(QStringLiteral("a"), 1001));
    EXPECT_FALSE(limit.take(QStringLiteral("a"), 1002));
    EXPECT_TRUE(limit.take(QStringLiteral("a"), 500));
}

TEST(ClientRateLimitTest, EndedWindowsAreForgottenAsCallsCome)
{
    ClientRateLimit limit(5, 1000);
    for (int i = 0; i < 1000; ++i)
        limit.take(QString::number(i), i);
    EXPECT_EQ(limit.clients(), 1000);
    // Those whose window ended are gone at the next call, whoever makes it.
    limit.take(QStringLiteral("late"), 1500);
    EXPECT_EQ(limit.clients(), 500);
    limit.take(QStringLiteral("late"), 2600);
    EXPECT_EQ(limit.clients(), 1);
    EXPECT_TRUE(limit.take(QStringLiteral("0"), 2600));

    // A client whose window started again keeps it when its first window's mark passes.
    ClientRateLimit again(1, 1000);
    again.take(QStringLiteral("x"), 0);
    again.take(QStringLiteral("x"), 1200);
    again.take(QStringLiteral("y"), 1300);
    EXPECT_TRUE(again.exhausted(QStringLiteral("x"), 1300));
}

TEST(ClientRateLimitTest, ItsCostDoesNotGrowWithTheClientsItHolds)
{
    // A flood of clients of their own (one new forwarded address each, or the many addresses
    // of one network), all within the window.
    ClientRateLimit limit(20, 60 * 60 * 1000);
    for (int i = 0; i < 200'000; ++i)
        limit.take(QString::number(i), 1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20'000; ++i)
        ASSERT_TRUE(limit.take(QStringLiteral("n") + QString::number(i), 2));
    EXPECT_LT(timer.elapsed(), 1000);

    // Past the most it keeps, the oldest windows go first.
    ClientRateLimit small(1, 1000, 3);
    for (const char *client : {"a", "b", "c", "d"})
        small.take(QString::fromLatin1(client), 0);
    EXPECT_EQ(small.clients(), 3);
    EXPECT_FALSE(small.exhausted(QStringLiteral("a"), 1));
    EXPECT_TRUE(small.exhausted(QStringLiteral("d"), 1));
}
