#include "InstanceBus.h"
#include "Eventually.h"
#include "SessionBus.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {
QString uniqueService()
{
    return QStringLiteral("org.ondrava.OndravaTest.p%1").arg(QCoreApplication::applicationPid());
}
} // namespace

TEST(InstanceBusTest, SecondStartHandsOverAndAsksWaitForTheLateReply)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    InstanceBus first(uniqueService());
    ASSERT_TRUE(first.claim()) << first.errorString().toStdString();
    EXPECT_TRUE(first.isRunning());

    InstanceBus second(uniqueService());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.isRunning());

    QSignalSpy activated(&first, &InstanceBus::activateRequested);
    QSignalSpy opened(&first, &InstanceBus::urlsOpened);
    QSignalSpy voice(&first, &InstanceBus::voiceRequested);
    // The calls are answered on the bus's thread and their work done on this one afterwards.
    EXPECT_TRUE(second.sendAskByVoice());
    EXPECT_TRUE(second.sendActivate());
    EXPECT_TRUE(second.sendOpenUrls({QStringLiteral("ondrava://pair?v=1")}));
    ASSERT_EVENTUALLY(voice.count() == 1 && activated.count() == 1 && opened.count() == 1);
    EXPECT_EQ(opened.first().first().toStringList(), QStringList{QStringLiteral("ondrava://pair?v=1")});

    // The answer comes later, as a chat turn's would.
    first.setAskHandler([](const QString &text, InstanceBus::AskReply reply) {
        QTimer::singleShot(50, [text, reply] { reply(QStringLiteral("答：") + text); });
    });
    EXPECT_EQ(second.sendAsk(QStringLiteral("你好"), 5000), QStringLiteral("答：你好"));

    // Without a handler the caller still gets an answer instead of waiting forever.
    first.setAskHandler({});
    EXPECT_EQ(second.sendAsk(QStringLiteral("x"), 5000), QString());
}

// A second start is answered while the application's thread is busy (building the window,
// drawing its first frame): a late answer is taken for none. The work waits for that thread.
TEST(InstanceBusTest, TheHandOverIsAnsweredWhileTheApplicationIsBusy)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    InstanceBus first(uniqueService());
    ASSERT_TRUE(first.claim()) << first.errorString().toStdString();
    QSignalSpy asked(&first, &InstanceBus::quickAskRequested);
    InstanceBus second(uniqueService());
    // Qt lets the bus deliver calls once the application's event loop has run, as it has by the
    // time the window shows.
    ASSERT_TRUE(second.sendActivate());
    auto handedOver = std::async(std::launch::async, [&] {
        return std::pair(second.sendQuickAsk(QStringLiteral("这段话"), QString()),
                         second.sendQuickAsk(QStringLiteral("  "), QString()));
    });
    // This thread stays busy until both are answered, or long past the caller's patience.
    const bool answered = handedOver.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_EQ(asked.count(), 0);
    ASSERT_EVENTUALLY(handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 20000);
    EXPECT_TRUE(answered);
    const auto [text, blank] = handedOver.get();
    EXPECT_FALSE(text.has_value()) << text->toStdString();
    EXPECT_TRUE(blank.has_value());
    ASSERT_EVENTUALLY(asked.count() == 1);
    EXPECT_EQ(asked.first().first().toString(), QStringLiteral("这段话"));
}

TEST(InstanceBusTest, NothingRunningMeansNoHandOver)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    InstanceBus bus(uniqueService() + QStringLiteral(".absent"));
    EXPECT_FALSE(bus.isRunning());
    EXPECT_FALSE(bus.sendActivate());
    EXPECT_FALSE(bus.sendAsk(QStringLiteral("x"), 1000).has_value());
    EXPECT_FALSE(bus.waitUntilRunning(100));
}
