// A new user's first model service, in the real window: with none set up the chat says what is
// missing instead of asking consent for a service nobody chose, the models of the service being
// added are offered before it is saved, and the first service saved is the one the assistant uses.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "ServiceSettings.h"
#include "SidebarNavigation.h"
#include "UserPreferences.h"

#include <QQuickWindow>

#include <algorithm>

#include <nlohmann/json.hpp>

using namespace Journey;

namespace {

class FirstServiceJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        open(onboarded(inMemoryContainer()));
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
};

} // namespace

TEST_F(FirstServiceJourneyTest, WithNoServiceTheChatSaysSoAndTheFirstServiceAddedIsTheOneUsed)
{
    ServiceSettings &settings = app->container().settings();
    ASSERT_FALSE(settings.hasApiKey());
    app->screens().navigator()->setChatPresented(true);
    QQuickItem *composer = waitShown(QStringLiteral("问点什么，或让我帮你做点什么"));
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(click(window, composer));
    type(window, QStringLiteral("你好"));
    QTest::keyClick(window, Qt::Key_Return);

    // No consent is asked for a service nobody set up; the reply says what is missing.
    ASSERT_NE(waitShown(QStringLiteral("chat-retry")), nullptr);
    EXPECT_EQ(shown(window, QStringLiteral("chat-consent")), nullptr);
    // The reply's text takes its height a moment after the retry button shows.
    ASSERT_EVENTUALLY(shownText(window, QStringLiteral("还没有配置 API Key，请到「设置 → 模型」填写。")) != nullptr);
    EXPECT_FALSE(app->container().preferences().aiConsent());
    EXPECT_TRUE(server.requests().isEmpty());

    // The prompt above the chat leads to the services, which say none is set up yet.
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("chat-key-prompt"))));
    ASSERT_NE(waitShown(QStringLiteral("no-service")), nullptr);
    EXPECT_EQ(shown(window, QStringLiteral("current-service")), nullptr);
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("no-service-add"))));

    // The add form lists the service's models once its address and key are in.
    nlohmann::json models = nlohmann::json::array({{{"id", "local-chat"}, {"object", "model"}}});
    server.enqueue(FakeLLMServer::json(200, {{"object", "list"}, {"data", models}}));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-名称")), QStringLiteral("本地")));
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-Base URL")), server.baseURL()));
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-API Key")), QStringLiteral("sk-local-123456")));
    QQuickItem *chip = waitShown(QStringLiteral("option-可选模型-local-chat"));
    ASSERT_NE(chip, nullptr) << "no models before the first save";
    ASSERT_TRUE(click(window, chip));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("provider-save"))));

    // Saved, it is the service the assistant uses.
    ASSERT_EVENTUALLY(settings.activeProvider() == QStringLiteral("custom_1"));
    ASSERT_EVENTUALLY(settings.hasApiKey());
    EXPECT_EQ(settings.model(), QStringLiteral("local-chat"));
    // Asked again, the chat now asks consent for that service, by its name.
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("问点什么，或让我帮你做点什么"))));
    type(window, QStringLiteral("在吗"));
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem *consent = waitShown(QStringLiteral("chat-consent"));
    ASSERT_NE(consent, nullptr);
    bool named = false;
    const auto walk = [&](auto &self, QQuickItem *at) -> void {
        named = named || at->property("text").toString().contains(QStringLiteral("<b>本地</b>"));
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    walk(walk, consent);
    EXPECT_TRUE(named);
    for (int reply = 0; reply < 3; ++reply)
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "无"}}));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("consent-agree"))));
    ASSERT_EVENTUALLY(app->container().preferences().aiConsent());
    // The question reaches the service now (which other requests of the program's own, such as
    // its web-search probe, may reach first).
    ASSERT_EVENTUALLY(std::any_of(server.requests().begin(), server.requests().end(),
                                  [](const auto &request) { return request.body.contains("在吗"); }),
                      10000);
}
