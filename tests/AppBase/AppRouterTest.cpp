/*
 * Exercises the router's pending request, the routing of links and the refresh timer directly,
 * without a window. The router tests count pendingChanged with a spy, so each expected count
 * includes the signals of the calls before it. The link tests register small parsers that note
 * when they are asked, which shows both the answer and how far the routing went. The timer test
 * runs in real time on the event loop.
 */
#include "AppLinks.h"
#include "AppRouter.h"
#include "AskOndravaIntent.h"
#include "RefreshTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

TEST(AppRouterTest, PendingAnnouncesOnlyRealChanges)
{
    AppRouter router;
    QSignalSpy spy(&router, &AppRouter::pendingChanged);
    router.setPending(AppRouter::Pending::voice());
    // Equal to the request already pending, so it must stay silent.
    router.setPending(AppRouter::Pending::voice());
    EXPECT_EQ(spy.count(), 1);
    router.setPending(AppRouter::Pending::prompt(QStringLiteral("明天天气")));
    router.setPending(AppRouter::Pending::prompt(QStringLiteral("明天天气")));
    EXPECT_EQ(spy.count(), 2);
    // The same kind of request with another text is a change.
    router.setPending(AppRouter::Pending::prompt(QStringLiteral("后天")));
    EXPECT_EQ(spy.count(), 3);
    // Taking hands over the request and empties the slot, which is the fourth announcement.
    // Clearing the empty slot afterwards announces nothing.
    EXPECT_EQ(router.takePending(), AppRouter::Pending::prompt(QStringLiteral("后天")));
    EXPECT_EQ(spy.count(), 4);
    router.setPending(std::nullopt);
    EXPECT_EQ(spy.count(), 4);
}

TEST(AppRouterTest, AskReplacesAPendingRequest)
{
    AppRouter router;
    // Spaces around the question are dropped before it becomes a prompt.
    AskOndravaIntent::perform(router, QStringLiteral("  写一封邮件 "));
    EXPECT_EQ(router.pending(), AppRouter::Pending::prompt(QStringLiteral("写一封邮件")));
    QSignalSpy spy(&router, &AppRouter::pendingChanged);
    // Without a question the request is for voice, and it takes the place of the prompt still
    // waiting.
    AskOndravaIntent::perform(router, QString());
    AskOndravaIntent::perform(router, QString());
    // One pending voice request, announced once.
    EXPECT_EQ(router.pending(), AppRouter::Pending::voice());
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppLinksTest, FirstAcceptingParserWinsAndOthersAreIgnored)
{
    AppLinks links;
    QStringList seen;
    links.addParser([&](const QString &link) {
        seen << QStringLiteral("pair");
        return link.startsWith(QLatin1String("ondrava://pair?"));
    });
    links.addParser([&](const QString &link) {
        seen << QStringLiteral("link");
        return link.startsWith(QLatin1String("ondrava://link?"));
    });
    links.addParser([&](const QString &link) {
        seen << QStringLiteral("family");
        return link.startsWith(QLatin1String("ondrava://family?"));
    });

    // The first parser accepts, so the other two are not even asked.
    EXPECT_TRUE(links.routeURL(QStringLiteral("ondrava://pair?v=1&k=abc")));
    EXPECT_EQ(seen, QStringList{QStringLiteral("pair")});
    seen.clear();
    // The accepting parser was added last, so all three are asked, in the order they were added.
    EXPECT_TRUE(links.routeURL(QStringLiteral("ondrava://family?x")));
    EXPECT_EQ(seen.size(), 3);

    // The last link begins with what the pair parser accepts, so only its length can refuse it: 15
    // characters of prefix plus MaxLinkLength more.
    const QString refused[] = {QStringLiteral("ondrava://unknown?x=1"), QStringLiteral("https://pair?x"),
                               QStringLiteral("ondrava:"), QString(), QStringLiteral("ondrava://pair%00?\x01"),
                               QStringLiteral("ondrava://pair?") + QString(AppLinks::MaxLinkLength, u'a')};
    for (const QString &link : refused) {
        SCOPED_TRACE(link.left(40).toStdString());
        EXPECT_FALSE(links.routeURL(link));
    }
}

TEST(AppLinksTest, WithoutParsersEveryLinkIsQuietlyRefused)
{
    AppLinks links;
    EXPECT_FALSE(links.routeURL(QStringLiteral("ondrava://pair?v=1&k=x")));
    EXPECT_FALSE(links.routeURL(QStringLiteral("ondrava://link?%%%")));
}

TEST(RefreshTimerTest, RunsOneIntervalAfterStartAndRestartLeavesOneLoop)
{
    RefreshTimer timer;
    int first = 0, second = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 firstRunAt = -1;
    timer.start(std::chrono::milliseconds(80), [&]() -> QCoro::Task<void> {
        ++first;
        co_return;
    });
    // Started before the first 80 ms are over, so the first action must not run even once.
    timer.start(std::chrono::milliseconds(60), [&]() -> QCoro::Task<void> {
        if (firstRunAt < 0)
            firstRunAt = clock.elapsed();
        ++second;
        // A slow action: the next interval starts only when it is done.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(100);
        co_await wait;
    });
    // Runs begin at about 60, 220 and 380 ms, and a fourth would begin at 540. A timer that did
    // not wait for the action would begin one every 60 ms, six by 360 ms.
    QTest::qWait(400);
    EXPECT_EQ(first, 0);
    // A little under 60 because Qt's coarse timers may fire slightly early.
    EXPECT_GE(firstRunAt, 55);
    // 60 wait + 100 run per round: at most three rounds fit in 400 ms.
    EXPECT_GE(second, 2);
    EXPECT_LE(second, 3);
}
