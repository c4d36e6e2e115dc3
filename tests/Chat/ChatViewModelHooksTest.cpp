/*
 * Runs a real chat view model against a scripted reply server and checks what it asks of the
 * outside world. The hooks given to the view model append to string lists in the fixture, so a
 * test sends a message, waits until the model is no longer busy, and compares the lists.
 */
#include "AgentFixture.h"
#include "ChatViewModel.h"
#include "Eventually.h"

namespace {

// What the chat asks of the speaker and the layout log.
class ChatViewModelHooksTest : public AgentTest
{
protected:
    std::unique_ptr<ChatViewModel> chat()
    {
        ChatDeps env;
        env.runner = runner.get();
        env.store = &store;
        env.aiConsent = [] { return true; };
        // Read through the fixture at call time, so a test can flip the flag after the view model
        // is built.
        env.autoSpeak = [this] { return autoSpeak; };
        env.speak = [this](const QString &text) { calls << QStringLiteral("speak ") + text; };
        env.stopSpeaking = [this] { calls << QStringLiteral("stop"); };
        env.logOpen = [this](std::optional<qint64> id, const QList<StoredMessage> &messages,
                             const QHash<qint64, chatcard::ChatCard> &) {
            // One entry per call, id then row count: conversation 7 with two messages gives "7:2",
            // and a chat without an id starts with "new:".
            opened << QStringLiteral("%1:%2").arg(id ? QString::number(*id) : QStringLiteral("new")).arg(messages.size());
        };
        return std::make_unique<ChatViewModel>(env);
    }

    bool autoSpeak = false;
    QStringList calls;
    QStringList opened;
};

} // namespace

TEST_F(ChatViewModelHooksTest, AFinishedReplyIsReadOnlyWithAutoSpeakAndSendingSilencesTheSpeaker)
{
    auto vm = chat();
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("**你好**")}));
    vm->send(QStringLiteral("嗨"), {});
    ASSERT_EVENTUALLY(!vm->busy());
    EXPECT_EQ(calls, QStringList{QStringLiteral("stop")});

    autoSpeak = true;
    // Drops the first turn's "stop", so the next comparison covers the second turn alone, order
    // included.
    calls.clear();
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("明天晴。")}));
    vm->send(QStringLiteral("明天呢"), {});
    ASSERT_EVENTUALLY(!vm->busy());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("speak 明天晴。")}));
}

TEST_F(ChatViewModelHooksTest, EachOpenedConversationIsLoggedOnceWithItsRows)
{
    auto vm = chat();
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("在。")}));
    vm->send(QStringLiteral("在吗"), {});
    ASSERT_EVENTUALLY(!vm->busy());
    ASSERT_TRUE(vm->conversationId());
    const qint64 first = *vm->conversationId();
    // Reloads during the turn log nothing more for the same conversation.
    EXPECT_EQ(opened.filter(QString::number(first) + u':').size(), 1);

    // Leaving the conversation first makes the next open a fresh one, which adds a second entry.
    vm->newConversation();
    vm->open(first);
    EXPECT_EQ(opened.filter(QString::number(first) + u':').size(), 2);
    // Two rows: the question and its reply.
    EXPECT_EQ(opened.last(), QString::number(first) + QStringLiteral(":2"));
}
