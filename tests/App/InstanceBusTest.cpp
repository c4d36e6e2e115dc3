#include "InstanceBus.h"
#include "SessionBus.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(second.sendAskByVoice());
    EXPECT_EQ(voice.count(), 1);
    EXPECT_TRUE(second.sendActivate());
    EXPECT_TRUE(second.sendOpenUrls({QStringLiteral("ondrava://pair?v=1")}));
    EXPECT_EQ(activated.count(), 1);
    ASSERT_EQ(opened.count(), 1);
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
