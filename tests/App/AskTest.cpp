#include "AppContainer.h"
#include "AppRouter.h"
#include "DataStore.h"
#include "InstanceBus.h"
#include "OndravaMacApp.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
class AskTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        if (!InstanceBus::busAvailable())
            GTEST_SKIP() << "no session bus";
        service = QStringLiteral("org.ondrava.OndravaAskTest.p%1").arg(QCoreApplication::applicationPid());
        bus = std::make_unique<InstanceBus>(service);
        ASSERT_TRUE(bus->claim());
        QString error;
        app = std::make_unique<OndravaMacApp>(
            AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error), bus.get());
    }
    void TearDown() override
    {
        app.reset();
        bus.reset();
        AppRouter::shared().setPending(std::nullopt);
    }

    QString service;
    std::unique_ptr<InstanceBus> bus;
    std::unique_ptr<OndravaMacApp> app;
};
} // namespace

TEST_F(AskTest, WithoutAChatTheRequestWaitsInTheRouterForTheMainWindow)
{
    InstanceBus caller(service);
    EXPECT_EQ(caller.sendAsk(QStringLiteral("今天有什么安排"), 5000), QString());
    EXPECT_EQ(AppRouter::shared().pending(), AppRouter::Pending::prompt(QStringLiteral("今天有什么安排")));
    EXPECT_EQ(caller.sendAsk(QString(), 5000), QString());
    EXPECT_EQ(AppRouter::shared().pending(), AppRouter::Pending::voice());
}

TEST_F(AskTest, AChatResponderAnswersTheCallerLater)
{
    app->setAskResponder([](const QString &text, std::function<void(const QString &)> reply) {
        QTimer::singleShot(30, [text, reply] { reply(QStringLiteral("收到：") + text); });
    });
    InstanceBus caller(service);
    EXPECT_EQ(caller.sendAsk(QStringLiteral("你好"), 5000), QStringLiteral("收到：你好"));
    EXPECT_FALSE(AppRouter::shared().pending().has_value());
}
