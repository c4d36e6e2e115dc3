#include "JoinPoller.h"
#include "JustJoined.h"

#include "Eventually.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A clock that sleeps by moving itself on; each sleep yields once to the event loop.
struct FakeTime
{
    qint64 now = 1000;
    QList<int> sleeps;
    JoinPoller::Clock clock()
    {
        return [this] { return now; };
    }
    JoinPoller::Sleep sleep()
    {
        return [this](int ms) -> QCoro::Task<void> {
            sleeps << ms;
            now += ms;
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        };
    }
};

} // namespace

TEST(JoinPollerTest, PollsFastThenSlowAndExpiresUntilRestarted)
{
    FakeTime time;
    JoinPoller poller(time.clock(), time.sleep());
    int polls = 0;
    QList<qint64> pollTimes;
    poller.setPoll([&]() -> QCoro::Task<void> {
        ++polls;
        pollTimes << time.now;
        co_return;
    });
    poller.setActive(true);
    ASSERT_EVENTUALLY(poller.expired());
    // 3 s until a minute has passed, 10 s until ten minutes: 20 + 54 polls, none at once.
    EXPECT_EQ(polls, 74);
    EXPECT_EQ(pollTimes.first(), 1000 + 3000);
    EXPECT_EQ(time.sleeps.count(3000), 20);
    EXPECT_EQ(time.sleeps.count(10000), 54);

    poller.restart();
    EXPECT_FALSE(poller.expired());
    ASSERT_EVENTUALLY(poller.expired());
    EXPECT_EQ(polls, 148);
}

TEST(JoinPollerTest, StopsWhenInactiveOrInTheBackgroundWhileTheClockRuns)
{
    FakeTime time;
    JoinPoller poller(time.clock(), time.sleep());
    int polls = 0;
    poller.setPoll([&]() -> QCoro::Task<void> {
        if (++polls == 5)
            poller.setActive(false);
        co_return;
    });
    poller.setActive(true);
    ASSERT_EVENTUALLY(polls == 5);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(polls, 5);

    // Away past the limit: back in front it expires at the first check, without a poll.
    int expiredSignals = 0;
    QObject::connect(&poller, &JoinPoller::expiredChanged, [&] { ++expiredSignals; });
    poller.setForeground(false);
    poller.setActive(true);
    time.now += 700000;
    poller.setForeground(true);
    EXPECT_TRUE(poller.expired());
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(expiredSignals, 1);
    // A restart of a poller that is not expired tells nobody about `expired`.
    poller.restart();
    poller.setActive(false);
    poller.restart();
    EXPECT_EQ(expiredSignals, 2);
    EXPECT_FALSE(poller.expired());
}

TEST(JoinWaitTimeoutTest, FailsAfterItsLimitUnlessRestartedOrStopped)
{
    QList<int> sleeps;
    QList<std::function<void()>> wake;
    // Sleeps that end only when the test says so.
    JoinWaitTimeout timeout([&](int ms) -> QCoro::Task<void> {
        sleeps << ms;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(3600000);
        wake << [&timer] { timer.start(0); };
        co_await timer;
    });
    const JoinWaitTimeout::Session typed{QStringLiteral("新设备"), std::nullopt, true};
    timeout.start(typed, 1);
    timeout.start(typed, 1);
    EXPECT_EQ(sleeps, QList<int>{300000});
    wake.takeLast()();
    ASSERT_EVENTUALLY(timeout.failed());

    // A new session clears the mark; an earlier wait ending late sets nothing.
    timeout.start(JoinWaitTimeout::Session{QStringLiteral("书房"), QStringLiteral("书房"), false}, 1);
    EXPECT_FALSE(timeout.failed());
    EXPECT_EQ(sleeps.last(), 180000);
    timeout.start(JoinWaitTimeout::Session{QStringLiteral("书房"), QStringLiteral("书房"), false}, 2);
    wake.takeFirst()();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timeout.failed());
    timeout.start(std::nullopt, 3);
    wake.takeFirst()();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timeout.failed());
    EXPECT_EQ(sleeps.size(), 3);
}

TEST(JustJoinedTest, FirstListOnScreenTakesTheLatestMarkAndHighlightsBriefly)
{
    JustJoined board;
    QList<int> sleeps;
    auto quickSleep = [&](int ms) -> QCoro::Task<void> {
        sleeps << ms;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    int announced = 0;
    QObject::connect(&board, &JustJoined::marksChanged, [&] { ++announced; });
    EXPECT_TRUE(board.take(QStringLiteral("devices")).isEmpty());
    EXPECT_EQ(announced, 1);

    // Left while no list is on screen; the later mark replaces the earlier one.
    board.mark(QStringLiteral("devices"), QStringLiteral("old"));
    board.mark(QStringLiteral("devices"), QStringLiteral("self"));
    JustJoinedTaker first(&board, quickSleep);
    JustJoinedTaker second(&board, quickSleep);
    QStringList shown;
    QObject::connect(&first, &JustJoinedTaker::highlightedChanged, [&] { shown << first.highlighted(); });
    first.setList(QStringLiteral("devices"));
    second.setList(QStringLiteral("devices"));
    EXPECT_TRUE(board.markFor(QStringLiteral("devices")).isEmpty());
    ASSERT_EVENTUALLY(shown.size() == 2);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("self"), QString()}));
    EXPECT_EQ(sleeps, (QList<int>{400, 3200}));
    EXPECT_TRUE(second.highlighted().isEmpty());

    // Marks of another list stay on the board.
    board.mark(QStringLiteral("family-members"), QStringLiteral("m1"));
    EXPECT_EQ(board.markFor(QStringLiteral("family-members")), QStringLiteral("m1"));

    // A screen that goes away within 0.4 s loses the mark it took.
    JustJoined lone;
    {
        JustJoinedTaker leaving(&lone, quickSleep);
        lone.mark(QStringLiteral("devices"), QStringLiteral("self"));
        leaving.setList(QStringLiteral("devices"));
    }
    JustJoinedTaker later(&lone, quickSleep);
    later.setList(QStringLiteral("devices"));
    QTest::qWait(20);
    EXPECT_TRUE(later.highlighted().isEmpty());
}
