#include "AppScreens.h"
#include "AppContainer.h"
#include "AppRouter.h"
#include "InstanceBus.h"
#include "SessionBus.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "InMemoryAppTest.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
class AskTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        if (!sessionBusAvailable())
            GTEST_SKIP() << "no session bus";
        service = QStringLiteral("org.ondrava.OndravaAskTest.p%1").arg(QCoreApplication::applicationPid());
        bus = std::make_unique<InstanceBus>(service);
        ASSERT_TRUE(bus->claim());
        app = std::make_unique<OndravaApplication>(inMemoryContainer(), bus.get());
    }
    void TearDown() override
    {
        app.reset();
        bus.reset();
    }

    QString service;
    std::unique_ptr<InstanceBus> bus;
    std::unique_ptr<OndravaApplication> app;
};
} // namespace

TEST_F(AskTest, WithoutAResponderTheMainWindowTakesTheRequestIntoTheChat)
{
    Navigator &nav = *app->screens().navigator();
    nav.go(Route::make(Route::Case::people));
    InstanceBus caller(service);
    EXPECT_EQ(caller.sendAsk(QStringLiteral("今天有什么安排"), 5000), QString());
    // Handled at once: the router is empty again and the chat shows at its conversation. No
    // model service is set up, so no consent is asked for one: the turn says what is missing.
    EXPECT_FALSE(app->container().router().pending().has_value());
    EXPECT_TRUE(nav.chatPresented());
    EXPECT_TRUE(app->chatViewModel().conversationId().has_value());
    EXPECT_FALSE(app->chatViewModel().hasPendingConsent());

    // A voice request with the chat already open keeps it open.
    EXPECT_EQ(caller.sendAsk(QString(), 5000), QString());
    EXPECT_FALSE(app->container().router().pending().has_value());
    EXPECT_TRUE(nav.chatPresented());
    // The sidebar's stacks are not touched.
    EXPECT_EQ(app->screens().sidebarNavigation()->path(SidebarItem::people).size(), 0);
    EXPECT_EQ(app->screens().sidebarNavigation()->selectionRaw(), QStringLiteral("people"));
}

TEST_F(AskTest, AChatResponderAnswersTheCallerLater)
{
    app->setAskResponder([](const QString &text, std::function<void(const QString &)> reply) {
        QTimer::singleShot(30, [text, reply] { reply(QStringLiteral("收到：") + text); });
    });
    InstanceBus caller(service);
    EXPECT_EQ(caller.sendAsk(QStringLiteral("你好"), 5000), QStringLiteral("收到：你好"));
    EXPECT_FALSE(app->container().router().pending().has_value());
}
