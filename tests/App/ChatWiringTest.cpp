/*
 * Runs the application over a local model server and checks what happens around a chat turn:
 * speech, the layout log, titles and memory extraction. Each test queues the server's replies
 * first and then starts the work that uses them, so the queue order has to match the order of the
 * requests. The first two tests hand their container to the application and poll until the turn
 * and its follow-up have settled. The last one needs no window and calls the follow-up on a bare
 * container.
 */
#include "AppContainer.h"
#include "TestSettings.h"
#include "ChatLayoutLog.h"
#include "AfterTurnFollowUp.h"
#include "Conversation.h"
#include "ChatViewModel.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "AppDelegate.h"
#include "AppCommands.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "TurnRecords.h"
#include "InMemoryAppTest.h"

#include <QQuickWindow>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace {

// The app over a local model service.
class ChatWiringTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        InMemoryAppTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.start());
    }

    // A fixture member outlives the locals of a test body, so the server is still there while the
    // application is torn down.
    FakeLLMServer server;
};

} // namespace

TEST_F(ChatWiringTest, AFinishedReplyIsReadAloudANewMessageStopsItAndTheChatLogKnowsTheConversation)
{
    // Declared outside the block and checked after it, so warnings raised while the application is
    // destroyed count too.
    WarningCollector warnings;
    {
        auto built = containerOver(server);
        // Set before the move below, which leaves built empty.
        built->preferences().setAutoSpeak(true);
        OndravaApplication app(std::move(built), nullptr);
        app.commands().toggleChat();
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EVENTUALLY(window->findChild<QObject *>(QStringLiteral("chat-screen")) != nullptr);
        QObject *vm = window->findChild<QObject *>(QStringLiteral("chat-screen"))->property("vm").value<QObject *>();
        ASSERT_NE(vm, nullptr);
        auto *speaker = vm->property("speaker").value<QObject *>();
        ASSERT_NE(speaker, nullptr);
        // The speaker is known here only as a QObject, hence the string form of the signals.
        QSignalSpy speaking(speaker, SIGNAL(speakingChanged()));
        QSignalSpy failed(speaker, SIGNAL(failed(QString)));

        ChatViewModel &chat = app.chatViewModel();
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好，"), QStringLiteral("我在。")}));
        chat.send(QStringLiteral("在吗"), {});
        // The finished reply goes to the one speaker: it reads, or, without a speech service on
        // this machine, says why once, and the chat goes on either way.
        ASSERT_EVENTUALLY(!chat.busy() && (speaking.count() > 0 || failed.count() > 0), 10000);
        if (failed.count() > 0) {
            EXPECT_TRUE(failed.first().first().toString().contains(QStringLiteral("speech-dispatcher espeak-ng")));
        }

        ASSERT_TRUE(chat.conversationId());
        const QStringList ring = ChatLogRing::shared().snapshot();
        const QString conversation = QString::number(*chat.conversationId());
        EXPECT_EQ(ChatLogRing::shared().conv(), conversation);
        EXPECT_TRUE(ring.contains(QStringLiteral("vm busy true")));
        EXPECT_TRUE(ring.contains(QStringLiteral("vm busy false")));
        EXPECT_TRUE(ring.contains(QStringLiteral("vm streaming start")));
        // The space after the id keeps conversation 1 from also matching an entry for conversation
        // 12.
        EXPECT_EQ(ring.filter(QStringLiteral("open conv=") + conversation + u' ').size(), 1) << ring.join(u'\n').toStdString();

        // A new message silences any reading at once.
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的。")}));
        chat.send(QStringLiteral("再说一句"), {});
        // No event loop runs between send and this check, so the reading has to stop inside send
        // itself.
        EXPECT_FALSE(speaker->property("speaking").toBool());
        ASSERT_EVENTUALLY(!chat.busy(), 10000);
        // Two turns, each storing a question and its reply, make four.
        EXPECT_EQ(app.container().store().messages(*chat.conversationId()).size(), 4);
        // The same conversation is not recorded as opened again.
        EXPECT_LE(ChatLogRing::shared().snapshot().filter(QStringLiteral("open conv=") + conversation + u' ').size(), 1);
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A finished turn is followed up (here: its conversation titled) whoever asked for it: the main
// chat and a whole turn asked from outside the chat alike.
TEST_F(ChatWiringTest, EveryFinishedTurnIsFollowedUpWhicheverCallerAskedForIt)
{
    auto built = containerOver(server);
    // Taken before the move; the pointer is good only as long as app, which then owns the
    // container.
    AppContainer *container = built.get();
    OndravaApplication app(std::move(built), nullptr);
    // Gives an empty string while there is no conversation or no title, so it can be polled from
    // the start.
    const auto titleOf = [container](std::optional<qint64> id) {
        return id ? conversationTitle(container->store(), *id).value_or(QString()) : QString();
    };

    ChatViewModel &chat = app.chatViewModel();
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好。")}));
    // The stream answers the turn and this completion answers the titling request after it.
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "问候"}}));
    chat.send(QStringLiteral("在吗"), {});
    ASSERT_EVENTUALLY(titleOf(chat.conversationId()) == QStringLiteral("问候"), 10000);

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("晴。")}));
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "天气"}}));
    const QString answer = QCoro::waitFor(container->followUp().ask(QStringLiteral("天气")));
    EXPECT_EQ(answer, QStringLiteral("晴。"));
    std::optional<qint64> asked;
    // The turn asked from outside has a conversation of its own, found as the one whose id is not
    // the chat's.
    for (const auto &conversation : container->store().all<Conversation>())
        if (conversation->id() != *chat.conversationId())
            asked = conversation->id();
    ASSERT_TRUE(asked);
    ASSERT_EVENTUALLY(titleOf(asked) == QStringLiteral("天气"), 10000);
}

// What the follow-up hands to memory extraction is the exchange with its secrets masked.
TEST_F(ChatWiringTest, MemoryExtractionSeesTheExchangeWithItsSecretsMasked)
{
    auto container = containerOver(server);
    ASSERT_TRUE(container);
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", R"({"add":[]})"}}));
    QCoro::waitFor(container->followUp().extractMemories({{"user", QStringLiteral("记一下，邮箱密码是abcd1234")}}));
    // Exactly one request, so the body read next is the extraction's.
    ASSERT_EQ(server.requests().size(), 1);
    const QString sent = QString::fromUtf8(server.requests().first().body);
    EXPECT_FALSE(sent.contains(QStringLiteral("abcd1234")));
    // The label before the password stays readable; only the value gives way to dots.
    EXPECT_TRUE(sent.contains(QStringLiteral("邮箱密码是••••••"))) << sent.toStdString();
}
