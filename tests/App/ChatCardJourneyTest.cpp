// The chat's cards as a user meets them in the real window: a passport card leads to its record
// once, under 档案库, with the number kept behind the same owner check as on the card.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "Document.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "SidebarNavigation.h"
#include "StandInAuthenticator.h"
#include "UserPreferences.h"

#include <QQuickWindow>

using namespace Journey;

namespace {

class ChatCardJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        AppContainer::Deps environment;
        environment.ownerAuthenticator = owner;
        auto container = onboarded(containerOver(server, environment));
        ASSERT_TRUE(container);
        const QDateTime now = QDateTime::currentDateTime();
        container->store().context().insert(std::make_shared<Document>(
            7, QStringLiteral("passport"), QStringLiteral("护照"), QStringLiteral("E12345678"), QString(), std::nullopt,
            std::nullopt, QString(), std::nullopt, now, now, std::nullopt));
        ASSERT_TRUE(container->store().save());
        open(std::move(container));
    }

    int shownCount(const QString &text)
    {
        int count = 0;
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (!at->isVisible())
                return;
            // A chip and its label count once.
            if (drawn(at) && at->property("text").toString() == text) {
                ++count;
                return;
            }
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, window->contentItem());
        return count;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
    std::shared_ptr<StandInAuthenticator> owner = std::make_shared<StandInAuthenticator>();
};

} // namespace

TEST_F(ChatCardJourneyTest, APassportCardOpensItsRecordUnderTheVaultWithTheNumberStillGuarded)
{
    SidebarNavigation &navigation = *app->screens().sidebarNavigation();
    // The user was in 设置 → 模型 when the chat answered.
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("sidebar-settings"))));
    app->screens().navigator()->goTo(QStringLiteral("model"));
    ASSERT_EVENTUALLY(navigation.currentPath().size() == 1);

    server.enqueue(FakeLLMServer::toolCallStream(
        {{QStringLiteral("call_1"), QStringLiteral("get_document"), QStringLiteral(R"({"type":"passport"})")}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("这是你的护照。")}));
    app->screens().navigator()->setChatPresented(true);
    app->chatViewModel().send(QStringLiteral("我的护照号是多少"));

    // One way to the record beside the reveal chip, not two.
    QQuickItem *open = waitShown(QStringLiteral("doc-open"));
    ASSERT_NE(open, nullptr);
    ASSERT_EVENTUALLY(!app->chatViewModel().busy(), 10000);
    EXPECT_EQ(shownCount(QStringLiteral("查看档案")), 1);
    EXPECT_NE(shown(window, QStringLiteral("doc-reveal")), nullptr);

    ASSERT_TRUE(click(window, open));
    ASSERT_EVENTUALLY(navigation.selection() == SidebarItem::vault);
    EXPECT_EQ(navigation.currentPath().size(), 1);
    QQuickItem *masked = waitShown(QStringLiteral("doc-number-masked"));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->property("text").toString(), QStringLiteral("尾号 5678"));
    EXPECT_EQ(shown(window, QStringLiteral("field-号码")), nullptr);
    EXPECT_EQ(owner->asked, 0);

    // The same owner check as the card's shows it, and the record keeps its number.
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("doc-number-reveal"))));
    ASSERT_EVENTUALLY(fieldText(window, QStringLiteral("号码")) == QStringLiteral("E12345678"));
    EXPECT_EQ(owner->asked, 1);
    EXPECT_EQ(owner->reason, QStringLiteral("查看护照"));
}
