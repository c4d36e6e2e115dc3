/*
 * Drives the application over a fake model service: a test that needs a reply queues it on the
 * server first, starts the turn through the responder, the chat view model or the home screen, and
 * then spins the event loop until the result shows. Checks look at both ends, what the user gets
 * and what the server recorded as requests. Tests that watch for warnings keep the application in
 * an inner block, so its teardown is covered too. The remaining tests read tool policies and
 * stored cards directly, without a turn.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "ChatCardFormat.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "Records.h"
#include "FakeLLMServer.h"
#include "HomeScreenModel.h"
#include "KitLanguage.h"
#include "AppDelegate.h"
#include "AppCommands.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "SidebarNavigation.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"
#include "Tool.h"
#include "ToolGate.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {
class ChatEndToEndTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        InMemoryAppTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a listening server.
        ASSERT_TRUE(server.start());
    }

    // Returns the content of the first system message, or an empty string when there is none, so a
    // contains check on it fails instead of throwing. The body is const, so a lookup cannot add a
    // missing key: it must already hold messages, and each one looked at needs a role.
    static QString systemText(const nlohmann::json &body)
    {
        for (const auto &m : body["messages"])
            if (m["role"] == "system")
                return QString::fromStdString(m["content"].get<std::string>());
        return QString();
    }

    FakeLLMServer server;
};
} // namespace

TEST_F(ChatEndToEndTest, AskRunsAWholeTurnAgainstTheActiveServiceAndAnswersWithTheReply)
{
    OndravaApplication app(containerOver(server), nullptr);
    // Set after the application is built, so finding the name in the system text below shows that
    // it is not fixed at construction.
    app.container().preferences().setAssistantName(QStringLiteral("小岚"));
    // The terminal gets plain text, not the reply's Markdown.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("明天**"), QStringLiteral("晴**。")}));

    // Optional, so that an empty answer can be told from one that has not come yet.
    std::optional<QString> answer;
    OndravaApplication::chatResponder(&app.container().followUp())(QStringLiteral("明天天气？"),
                                                          [&](const QString &text) { answer = text; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    // The bold markers open in the first fragment and close in the second, so neither fragment
    // holds a complete pair: they can only be matched across the joined text.
    EXPECT_EQ(*answer, QStringLiteral("明天晴。"));

    ASSERT_GE(server.requests().size(), 1);
    const auto body = server.requests().first().json();
    EXPECT_EQ(server.requests().first().headers.value("authorization"), QByteArray("Bearer sk-test"));
    EXPECT_EQ(body["model"], "m");
    EXPECT_TRUE(systemText(body).contains(QStringLiteral("小岚")));
    // The tools go out, but web search only once a search service exists.
    QStringList names;
    for (const auto &tool : body["tools"])
        names << QString::fromStdString(tool["function"]["name"].get<std::string>());
    // Without this an empty tool list would satisfy the next check for the wrong reason.
    EXPECT_FALSE(names.isEmpty());
    EXPECT_FALSE(names.contains(QStringLiteral("web_search")));
}

TEST_F(ChatEndToEndTest, ToolPoliciesFollowTheSettingsAndDenyUnknownNames)
{
    auto built = containerOver(server);
    EXPECT_EQ(built->toolGate().policy(built->registry(), QStringLiteral("no_such_tool")), Policy::Deny);
    const auto &tools = built->registry().all();
    // An empty registry would let the loop pass without checking anything, and front() below needs
    // an element.
    ASSERT_FALSE(tools.empty());
    for (const Tool &tool : tools) {
        // This tool has a fixed expectation of Ask, whatever the preferences say; the others must
        // match the preference for their name and risk.
        if (tool.name == QLatin1String("propose_plan"))
            EXPECT_EQ(built->toolGate().policy(built->registry(), tool.name), Policy::Ask);
        else
            EXPECT_EQ(built->toolGate().policy(built->registry(), tool.name), built->preferences().policy(tool.name, tool.risk))
                << tool.name.toStdString();
    }
    EXPECT_FALSE(built->toolGate().enabled(QStringLiteral("web_search")));
    EXPECT_TRUE(built->toolGate().enabled(tools.front().name));
}

TEST_F(ChatEndToEndTest, TheMainWindowChatsWithTheServiceWithoutWarnings)
{
    // Declared outside the block, so it outlives the application and also catches warnings raised
    // while the window and its items are destroyed.
    WarningCollector warnings;
    {
        OndravaApplication app(containerOver(server), nullptr);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        // The chat column comes with the menu's toggle.
        app.commands().toggleChat();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("chat-screen")); }));
        QObject *screen = window->findChild<QObject *>(QStringLiteral("chat-screen"));
        ASSERT_NE(screen, nullptr);
        // The cast gives null both when the property holds no object and when it holds one of
        // another type; the assertion after it covers both.
        auto *chat = qobject_cast<ChatViewModel *>(screen->property("vm").value<QObject *>());
        ASSERT_NE(chat, nullptr);

        server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好，"), QStringLiteral("我在。")}));
        chat->send(QStringLiteral("在吗"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return chat->messageModel()->total() == 2; }, 10000));
        // Waited for separately, since the second row being there does not by itself mean the turn
        // has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !chat->busy(); }));
        const auto rows = chat->messageModel()->messages();
        EXPECT_EQ(rows[0].role, QStringLiteral("user"));
        EXPECT_EQ(rows[0].content, QStringLiteral("在吗"));
        EXPECT_EQ(rows[1].role, QStringLiteral("assistant"));
        EXPECT_EQ(rows[1].content, QStringLiteral("你好，我在。"));
        // The turn is the first request; a title request may follow it.
        ASSERT_GE(server.requests().size(), 1);
        EXPECT_TRUE(server.requests().first().body.contains("在吗"));
        EXPECT_TRUE(chat->conversationId().has_value());
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The chat writes its cards' categories, dates and event lines in the interface language, which
// the program hands to the chat column it makes.
TEST_F(ChatEndToEndTest, TheChatColumnTakesTheInterfaceLanguage)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh")}) {
        SCOPED_TRACE(language.toStdString());
        // Declared before the application, so it is destroyed after it and the language holds
        // through teardown; each pass sets its own.
        const LanguageOverride interface(language);
        WarningCollector warnings;
        {
            OndravaApplication app(containerOver(server), nullptr);
            QQuickWindow *window = app.mainWindow();
            ASSERT_NE(window, nullptr);
            app.commands().toggleChat();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("chat-screen")); }));
            EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("chat-screen"))->property("language").toString(),
                      language);
        }
        EXPECT_TRUE(noWarnings(warnings));
    }
    setKitLanguage(QString());
}

TEST_F(ChatEndToEndTest, TheHomeScreenAsksForTodaysBriefOnceAndShowsIt)
{
    auto built = containerOver(server);
    // The container comes with a brief already stored, and first() relies on that. With it
    // removed, the home screen has to request one.
    built->store().context().remove(built->store().all<BriefingRecord>().first());
    built->store().save();
    // The extra braces around the item matter: a list of key and value pairs becomes an object,
    // and one more level makes items an array with a single object.
    const nlohmann::json brief = {{"headline", "今天两件事"},
                                  {"items", {{{"title", "交房租"}, {"detail", "明天到期"}, {"prompt", "提醒我交房租"}}}}};
    // Queued before the application exists, because the home screen sends its request without
    // being told to. The brief travels as JSON text inside the message content, hence dump().
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", brief.dump()}}));
    WarningCollector warnings;
    {
        OndravaApplication app(std::move(built), nullptr);
        ASSERT_NE(shownMainWindow(app), nullptr);
        HomeScreenModel &home = *app.screens().homeModel();
        // The brief is saved before the request's end is reported: both are waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return home.briefingState() == QLatin1String("brief") && !home.loading(); }, 10000));
        EXPECT_EQ(home.briefingHeadline(), QStringLiteral("今天两件事"));
        EXPECT_FALSE(home.loading());
        EXPECT_EQ(server.requests().size(), 1);
        // A brief item opens as a card in a new conversation, without a model request.
        home.openBriefingItem(0);
        EXPECT_TRUE(app.screens().navigator()->chatPresented());
        ASSERT_TRUE(app.chatViewModel().conversationId());
        const auto rows = app.container().store().messages(*app.chatViewModel().conversationId());
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1].role, QStringLiteral("card"));
        // Still the one request for the brief, so opening the card added none.
        EXPECT_EQ(server.requests().size(), 1);
    }
    EXPECT_TRUE(noWarnings(warnings));
}

TEST_F(ChatEndToEndTest, CardsOfTheToolsReachTheScreenInItsCardForm)
{
    // Suggestions are stored as bare strings; after parsing each is an entry with a label, so
    // "改到明天" is read back from suggestions[0].label.
    const QString stored = QStringLiteral(R"({"type":"reminder","title":"交房租","state":"active","suggestions":["改到明天"],"suggestionsUsed":false,"hasImage":false})");
    const auto card = chatcard::ChatCard::fromStored(stored);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("交房租"));
    ASSERT_EQ(card->suggestions.size(), 1u);
    EXPECT_EQ(card->suggestions[0].label, QStringLiteral("改到明天"));
    // Text that is not JSON and an absent value both give no card rather than an empty one.
    EXPECT_FALSE(chatcard::ChatCard::fromStored(QStringLiteral("not json")));
    EXPECT_FALSE(chatcard::ChatCard::fromStored(std::nullopt));
}

TEST_F(ChatEndToEndTest, TheSettingsCommandOpensTheSettingsHomeAndOneService)
{
    WarningCollector warnings;
    {
        OndravaApplication app(containerOver(server), nullptr);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(app.commands().canOpenSettings());
        app.commands().openSettings();
        SidebarNavigation &mac = *app.screens().sidebarNavigation();
        // Checked without waiting, so the selection must change within the command itself; only
        // the page, found by its object name, is given time to appear.
        EXPECT_EQ(mac.selection(), SidebarItem::settings);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("settings-home")); }));
        emit app.screens().providerRequested(QStringLiteral("new"));
        // Exactly one route is expected, carrying the text sent with the signal; going back
        // empties the path, which leaves the settings home.
        EXPECT_EQ(mac.path(SidebarItem::settings), QList<Route>{Route::texted(Route::Case::modelProvider, "new")});
        emit app.screens().settingsBackRequested();
        EXPECT_TRUE(mac.path(SidebarItem::settings).isEmpty());
    }
    EXPECT_TRUE(noWarnings(warnings));
}
