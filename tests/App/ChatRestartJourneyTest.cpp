// The program killed while a reply streams in and while a tool call runs, then started again:
// what had arrived is there, marked interrupted, the cut-off call says what it was about to do,
// and both offer to retry. The program runs as a user has it, in a child process with a keyring
// and a session bus of its own, asking the project's fake model service; the restart is the real
// container and window over the same store file.
#include "AppCommands.h"
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "DesktopKeyring.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "OndravaApplication.h"
#include "ReplyTexts.h"
#include "TestPaths.h"
#include "UserPreferences.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>

#include <nlohmann/json.hpp>

using namespace Journey;

namespace {

class ChatRestartJourneyTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        if (!keyring.available())
            GTEST_SKIP() << "gnome-keyring is not installed";
        ASSERT_TRUE(server.start());
        // The day's brief the home screen asks for is answered apart from the chat's turns.
        server.route([](const FakeLLMServer::Request &request) -> std::optional<FakeLLMServer::Reply> {
            if (!request.body.contains("headline"))
                return std::nullopt;
            return FakeLLMServer::completion({{"role", "assistant"}, {"content", R"({"headline":"早上好","items":[]})"}});
        });
        // The cloud service's catalogue row stands for a service that searches the web, at the
        // fake service's address.
        ASSERT_TRUE(keyring.store(QStringLiteral("provider.moonshot.key"), QStringLiteral("sk-restart")));
        const QProcessEnvironment env = keyring.environment();
        const QString folder = env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Ondrava/Ondrava");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile settings(folder + QStringLiteral("/settings.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nai_consent=true\nonboarded=true\npush_briefing=false\nproactive_care=false\n"
                       "providers_migrated=true\nprovider_active=moonshot\nprovider.moonshot.model=kimi-k3\n"
                       "provider.moonshot.base=" + server.baseURL().toUtf8() + "\n");
        settings.close();
        store = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Ondrava/Ondrava/Ondrava.store");
    }
    void TearDown() override
    {
        for (QProcess *terminal : terminals.findChildren<QProcess *>()) {
            terminal->kill();
            terminal->waitForFinished(5000);
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The program started as from the desktop, its window on no display; up once it answers
    // on its session bus.
    bool start()
    {
        QProcessEnvironment env = keyring.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
        env.remove(QStringLiteral("DISPLAY"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(TestPaths::program(u"ondrava"), {});
        if (!program.waitForStarted(10000))
            return false;
        QDBusConnection bus = keyring.bus();
        return QTest::qWaitFor(
            [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.ondrava.Ondrava")).value(); }, 30000);
    }
    // `ondrava ask` from a terminal of the same session; it waits there for the answer.
    bool ask(const QString &text)
    {
        auto *terminal = new QProcess(&terminals);
        terminal->setProcessEnvironment(program.processEnvironment());
        terminal->start(TestPaths::program(u"ondrava"), {QStringLiteral("ask"), text});
        return terminal->waitForStarted(10000);
    }
    void killHard()
    {
        program.kill(); // SIGKILL: nothing of the program runs after this
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    }
    int requestsWith(const QByteArray &part) const
    {
        int n = 0;
        for (const auto &request : server.requests())
            n += request.body.contains(part) ? 1 : 0;
        return n;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    DesktopKeyring keyring;
    FakeLLMServer server;
    QProcess program;
    QObject terminals;
    QString store;
};

// The rows of the conversation whose question is `question`, read from the store file.
QList<StoredMessage> conversationAsked(const QString &path, const QString &question, qint64 *id = nullptr)
{
    QString error;
    const auto file = DataStore::open(path, &error);
    if (!file) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    for (const auto &row : file->all<MessageRecord>())
        if (row->role() == u"user" && row->content() == question) {
            if (id)
                *id = row->conversationId();
            return file->messages(row->conversationId());
        }
    return {};
}

} // namespace

TEST_F(ChatRestartJourneyTest, KilledMidReplyAndMidToolTheConversationTellsWhatWasCutOff)
{
    // A long reply, about 12 s of it.
    QStringList story;
    for (int i = 0; i < 120; ++i)
        story << QStringLiteral("第%1句，故事接着往下讲。").arg(i);
    FakeLLMServer::Reply slow = FakeLLMServer::textPieces(story);
    slow.pauseMs = 100;
    server.enqueue(slow);
    ASSERT_TRUE(start());
    const QString tale = QStringLiteral("讲一个很长的故事");
    ASSERT_TRUE(ask(tale));
    // Well into the reply (the draft is written at most once a second), the program is killed.
    ASSERT_EVENTUALLY(requestsWith(tale.toUtf8()) == 1, 20000);
    const int before = server.piecesSent();
    ASSERT_EVENTUALLY(server.piecesSent() >= before + 30, 20000);
    killHard();

    qint64 taleId = 0;
    QList<StoredMessage> rows = conversationAsked(store, tale, &taleId);
    const auto described = [](const QList<StoredMessage> &list) {
        QStringList out;
        for (const StoredMessage &m : list)
            out << m.role + u':' + (m.draft ? QStringLiteral("draft:") : QString()) + m.content.left(40) + u'|' + m.error.value_or(QString());
        return out.join(u'\n').toStdString();
    };
    const auto requested = [this] {
        QStringList out;
        for (const auto &request : server.requests())
            out << QString::fromLatin1(request.method + ' ' + request.path) + u' ' + QString::fromUtf8(request.body.right(300));
        return out.join(u'\n').toStdString();
    };
    ASSERT_EQ(rows.size(), 2) << described(rows) << "\n" << requested();
    EXPECT_TRUE(rows[1].draft) << described(rows) << "\n" << requested();
    EXPECT_TRUE(story.join(QString()).startsWith(rows[1].content)) << rows[1].content.toStdString();
    EXPECT_GE(rows[1].content.size(), story.first().size() * 10) << "the text of several seconds is kept";
    const QString kept = rows[1].content;

    // Started again, it asks for something that runs a tool, and is killed while the tool waits.
    server.enqueue(FakeLLMServer::toolCallStream(
        {{QStringLiteral("s1"), QStringLiteral("web_search"), QStringLiteral(R"({"query":"明天北京天气"})")}}));
    server.enqueue(FakeLLMServer::stall());
    ASSERT_TRUE(start());
    const QString weather = QStringLiteral("明天北京天气怎么样");
    ASSERT_TRUE(ask(weather));
    // The search the tool asks the service for never answers.
    ASSERT_EVENTUALLY(requestsWith("text_query") == 1, 20000) << server.requests().size();
    killHard();

    // The start between the two took the cut-off reply for what it was.
    rows = conversationAsked(store, tale);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].content, kept);
    EXPECT_EQ(rows[1].replyEnding(), ReplyEnding::interrupted);
    EXPECT_FALSE(rows[1].draft);
    EXPECT_EQ(rows[2].failureKind(), std::optional(MessageErrorKind::cutOff));
    qint64 weatherId = 0;
    rows = conversationAsked(store, weather, &weatherId);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[1].toolCallsJSON.has_value());
    EXPECT_TRUE(rows[2].is(MessageRole::tool));
    EXPECT_TRUE(rows[2].draft) << "the call was running";

    // The real container and window over that store.
    const QString path = store;
    QString error;
    auto container = onboarded(AppContainer::make([path](QString *e) { return DataStore::open(path, e); }, &error, {}));
    ASSERT_TRUE(container) << error.toStdString();
    WarningCollector warnings;
    {
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        app.commands().toggleChat();
        app.chatViewModel().open(weatherId);
        // The cut-off call with what it was about to do, and a retry.
        QQuickItem *toolLine = nullptr;
        ASSERT_EVENTUALLY((toolLine = shown(window, QStringLiteral("chat-tool-line"))) != nullptr, 10000);
        EXPECT_EQ(toolLine->property("text").toString(), QStringLiteral("被中断，结果未知 · 联网搜索：明天北京天气"));
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("chat-retry")) != nullptr);
        ASSERT_NE(shownText(window, kCutOffText), nullptr);

        // The story: what had arrived, marked, and a retry.
        app.chatViewModel().open(taleId);
        ASSERT_EVENTUALLY(app.chatViewModel().messages().size() == 3);
        EXPECT_EQ(app.chatViewModel().messages().at(1).content, kept);
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("reply-text")) != nullptr && shown(window, QStringLiteral("chat-retry")) != nullptr);
        ASSERT_NE(shownText(window, QStringLiteral("（回复中断）")), nullptr);
        ASSERT_NE(shownText(window, kCutOffText), nullptr);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
