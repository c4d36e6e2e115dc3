// 重试 in the real window after the user has chosen a model service: the new service has not
// been agreed to, so the consent sheet comes up again instead of a turn that fails for want of it.
#include "AppContainer.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "AppCommands.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "Records.h"

#include <QQuickWindow>

using namespace Journey;

#include <algorithm>

namespace {

class ChatRetryJourneyTest : public InMemoryAppTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
};

} // namespace

TEST_F(ChatRetryJourneyTest, RetryAfterChoosingAServiceAsksForConsentAgain)
{
    ASSERT_TRUE(server.start());
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        ServiceSettings &settings = container->settings();
        UserPreferences &preferences = container->preferences();
        ASSERT_TRUE(putTodaysBrief(*container));
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = activeMainWindow(app);
        ASSERT_NE(window, nullptr);

        // No service yet: nothing can leave, so nothing is asked, and the turn fails.
        app.commands().toggleChat();
        QQuickItem *field = nullptr;
        ASSERT_EVENTUALLY((field = shown(window, QStringLiteral("问点什么，或让我帮你做点什么"))) != nullptr);
        ASSERT_TRUE(click(window, field));
        type(window, QStringLiteral("在吗"));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("chat-retry")) != nullptr, 10000);
        EXPECT_EQ(shown(window, QStringLiteral("consent-agree")), nullptr);
        ASSERT_FALSE(preferences.aiConsent());

        // The user chooses a service, as the model screen stores it.
        chooseService(settings, server.baseURL());
        QQuickItem *agree = nullptr;

        server.enqueue(FakeLLMServer::textStream({QStringLiteral("我在。")}));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("chat-retry"))));
        ASSERT_EVENTUALLY((agree = shown(window, QStringLiteral("consent-agree"))) != nullptr, 2000)
            << failures(window).join(u'\n').toStdString();
        ASSERT_TRUE(click(window, agree));
        ASSERT_EVENTUALLY(shownText(window, QStringLiteral("我在。")) != nullptr, 10000)
            << failures(window).join(u'\n').toStdString();
        EXPECT_TRUE(preferences.aiConsent());
        EXPECT_EQ(shown(window, QStringLiteral("chat-retry")), nullptr);
        ASSERT_GE(server.requests().size(), 1);
        EXPECT_TRUE(std::any_of(server.requests().begin(), server.requests().end(),
                                [](const auto &request) { return request.body.contains("在吗"); }));
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
