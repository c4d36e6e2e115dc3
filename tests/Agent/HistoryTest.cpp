/*
 * Checks which stored messages reach the model and in what form. Rows built by hand go straight to
 * the runner's historyMessages through the fixture's history(), without being appended to the
 * store, and the resulting messages are compared by role and text. The long-conversation case
 * takes the full path instead: it appends rows to the store, sends and retries a turn, and reads
 * the request bodies that the fake server received.
 */
#include "AgentFixture.h"

#include <nlohmann/json.hpp>

namespace {

StoredMessage row(qint64 id, const QString &role, const QString &content = QStringLiteral("x"))
{
    StoredMessage m;
    m.id = id;
    m.conversationId = 1;
    m.role = role;
    m.content = content;
    return m;
}

// Builds an assistant row without text whose calls are encoded by encodeToolCalls, so that
// historyMessages has real JSON to decode. Each id needs a matching resultRow, or its result
// counts as missing.
StoredMessage callRow(qint64 id, const QStringList &callIds)
{
    StoredMessage m = row(id, QStringLiteral("assistant"), QString());
    QList<ToolCall> calls;
    for (const QString &c : callIds)
        calls << ToolCall{c, QStringLiteral("function"), {QStringLiteral("note"), QStringLiteral("{}")}};
    m.toolCallsJSON = encodeToolCalls(calls);
    return m;
}

StoredMessage resultRow(qint64 id, const QString &callId, const QString &status = QStringLiteral("auto"))
{
    StoredMessage m = row(id, QStringLiteral("tool"), QStringLiteral("结果"));
    m.toolCallId = callId;
    m.toolStatus = status;
    return m;
}

// Reduces messages to comparable strings: a tool message becomes "tool:a:结果", with call id and
// text, and any other message just its role. Text differences outside tool messages therefore
// don't show up in a shape comparison.
QStringList shape(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out << (m.role == u"tool" ? QStringLiteral("tool:") + m.toolCallId.value_or(QString()) + u':' + m.text() : m.role);
    return out;
}

} // namespace

class HistoryTest : public AgentTest
{
protected:
    QList<ChatMessage> history(const QList<StoredMessage> &rows)
    {
        return QCoro::waitFor(runner->historyMessages(rows));
    }
};

TEST_F(HistoryTest, WindowStartsAtAUserMessage)
{
    struct Case
    {
        const char *name;
        QStringList roles;
        int expected;
    };
    // The list begins user, assistant, assistant, and the loop adds a user at index 3 and
    // assistants up to index 40. The last 40 rows are indices 1 to 40, so their first user message
    // is index 3 and 38 rows remain.
    QStringList fortyOne = {QStringLiteral("user"), QStringLiteral("assistant"), QStringLiteral("assistant")};
    while (fortyOne.size() < 41)
        fortyOne << (fortyOne.size() == 3 ? QStringLiteral("user") : QStringLiteral("assistant"));
    // The one user message is at index 0, just outside the last 40 rows, so nothing is left to
    // send.
    QStringList noUser(41, QStringLiteral("assistant"));
    noUser[0] = QStringLiteral("user");
    // With no more than 40 rows nothing is trimmed, even though the first row is an assistant
    // message.
    QStringList forty(40, QStringLiteral("user"));
    forty[0] = QStringLiteral("assistant");
    const Case cases[] = {{"41 rows, user third of the last 40", fortyOne, 38},
                          {"no user in the last 40", noUser, 0},
                          {"exactly 40", forty, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<StoredMessage> rows;
        for (int i = 0; i < c.roles.size(); ++i)
            rows << row(i + 1, c.roles[i]);
        const auto out = history(rows);
        EXPECT_EQ(out.size(), c.expected);
        // Only this case may look at the first message this way: the second result is empty, and
        // the third starts with an assistant message.
        if (c.expected == 38) {
            EXPECT_EQ(out.first().role, QStringLiteral("user"));
        }
    }
}

// Every call must be followed by a result. Call b has only a pending row and call c has none, so
// both get kToolInterruptedText. The result for zzz belongs to no call and disappears, as does the
// failed reply in row 7.
TEST_F(HistoryTest, MissingResultsAreFilledAndOrphanResultsLeftOut)
{
    auto pending = resultRow(4, QStringLiteral("b"), QStringLiteral("pending"));
    auto failed = row(7, QStringLiteral("assistant"), QString());
    failed.error = QStringLiteral("网络连接失败，请检查网络。");
    const auto out = history({row(1, QStringLiteral("user")), callRow(2, {"a", "b"}), resultRow(3, "a"), pending,
                              resultRow(5, "zzz"), row(6, QStringLiteral("user")), failed, callRow(8, {"c"})});
    EXPECT_EQ(shape(out), (QStringList{"user", "assistant", "tool:a:结果", "tool:b:" + kToolInterruptedText, "user",
                                       "assistant", "tool:c:" + kToolInterruptedText}));
}

// The image of an answered message shrinks to the text mark [图片], and so does that of row 3, which
// a later user message follows. The last user message is sent as array content, and since it has
// no text of its own it gets a default sentence.
TEST_F(HistoryTest, OnlyTheUnansweredUserMessageCarriesImages)
{
    auto answered = row(1, QStringLiteral("user"), QStringLiteral("旧图"));
    setMessageImages(answered, {QStringLiteral("old")});
    auto pendingSync = row(3, QStringLiteral("user"), QStringLiteral("同步中"));
    pendingSync.imagePath = QStringLiteral("sha256:abc");
    auto current = row(4, QStringLiteral("user"), QString());
    setMessageImages(current, {QStringLiteral("a"), QStringLiteral("missing")});
    const auto out = history({answered, row(2, QStringLiteral("assistant"), QStringLiteral("好")), pendingSync, current});
    EXPECT_EQ(out[0].text(), QStringLiteral("[图片] 旧图"));
    EXPECT_EQ(out[2].text(), QStringLiteral("[图片] 同步中"));
    ASSERT_TRUE(out[3].hasArrayContent());
    EXPECT_EQ(out[3].text(), QStringLiteral("请看这张图片"));
}

// A row whose call JSON can't be decoded keeps its place and loses only its calls, so one damaged
// row doesn't break the whole conversation.
TEST_F(HistoryTest, UndecodableToolCallsAreSentWithoutCalls)
{
    auto bad = row(2, QStringLiteral("assistant"), QStringLiteral("嗯"));
    bad.toolCallsJSON = QStringLiteral("not json");
    const auto out = history({row(1, QStringLiteral("user")), bad});
    ASSERT_EQ(out.size(), 2);
    EXPECT_FALSE(out[1].toolCalls.has_value());
}

TEST_F(HistoryTest, LongConversationSendsTheSameWindowAsAShortOne)
{
    auto add = [this](const QString &role, const QString &content, std::optional<QString> error = {}) {
        StoredMessage m;
        m.conversationId = conversation;
        m.role = role;
        m.content = content;
        m.error = error;
        store.conversations().append(m);
    };
    // With the last question this makes 301 rows. The newest 40 start at 答130, which is skipped,
    // leaving 19 pairs from 问131 to 答149 and the question: 39 messages, or 40 with the system
    // prompt.
    for (int i = 0; i < 150; ++i) {
        add(QStringLiteral("user"), QStringLiteral("问%1").arg(i));
        add(QStringLiteral("assistant"), QStringLiteral("答%1").arg(i));
    }
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    collect(runner->send(conversation, QStringLiteral("最后一问"), {}));
    auto sent = requestMessages(0);
    // The system prompt and the newest 40 from their first user message on.
    ASSERT_EQ(sent.size(), 40u);
    EXPECT_EQ(sent[1]["content"], "问131");
    EXPECT_EQ(sent[39]["content"], "最后一问");
    EXPECT_EQ(sent[0]["content"], "系统：最后一问");

    // Failed replies fill the newest 300 rows: the window reaches back past them.
    for (int i = 0; i < 300; ++i)
        add(QStringLiteral("assistant"), QString(), QStringLiteral("网络错误"));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    collect(runner->retryTurn(conversation));
    sent = requestMessages(1);
    // The earlier answer 好 is now stored too, so the newest 40 usable rows begin exactly at 问131
    // and none is skipped. With the system prompt that makes 41.
    ASSERT_EQ(sent.size(), 41u);
    EXPECT_EQ(sent[0]["content"], "系统：最后一问");
    EXPECT_EQ(sent[39]["content"], "最后一问");
    EXPECT_EQ(sent[40]["content"], "好");
}

// The model reads how a cut-off reply ended as it always has, whether the ending is stored
// beside the text or, from an earlier build, in it.
TEST_F(HistoryTest, ACutOffReplyTellsTheModelHowItEnded)
{
    auto stopped = row(2, QStringLiteral("assistant"), QStringLiteral("先说"));
    stopped.setEnding(ReplyEnding::stopped);
    auto interrupted = row(4, QStringLiteral("assistant"), QStringLiteral("写到"));
    interrupted.setEnding(ReplyEnding::interrupted);
    // This row already carries the marker in its text and has no ending set, so the marker must
    // come out once, not twice.
    const auto older = row(6, QStringLiteral("assistant"), QStringLiteral("半句") + kInterruptedMarker);
    const auto out = history({row(1, QStringLiteral("user")), stopped, row(3, QStringLiteral("user")), interrupted,
                              row(5, QStringLiteral("user")), older});
    ASSERT_EQ(out.size(), 6);
    EXPECT_EQ(out[1].text(), QStringLiteral("先说") + kStoppedMarker);
    EXPECT_EQ(out[3].text(), QStringLiteral("写到") + kInterruptedMarker);
    EXPECT_EQ(out[5].text(), QStringLiteral("半句") + kInterruptedMarker);
}
