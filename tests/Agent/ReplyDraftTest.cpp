// What a turn leaves in the store while it runs: the reply as it streams in, the tool call as it
// runs, and what the next start makes of them when the program ended in between.
#include "AgentFixture.h"
#include "AppLanguage.h"
#include "Eventually.h"
#include "FullDisk.h"
#include "ReplyDraft.h"
#include "ReplyTexts.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace {

StoredMessage draftRow(qint64 conversation, MessageRole role, const QString &content, bool draft)
{
    StoredMessage m;
    m.conversationId = conversation;
    m.setKind(role);
    m.content = content;
    m.createdAt = QDateTime::currentDateTime();
    m.draft = draft;
    return m;
}

} // namespace

// The reply streaming in is in the store from its first text on, written at most about once a
// second, and the finished reply takes that same row: the events and the rows come as before.
TEST_F(AgentTest, AStreamingReplyIsKeptAsItArrivesAtABoundedRate)
{
    // A store on disk, as the program's.
    QString error;
    const QString path = env.path(QStringLiteral("draft.store"));
    std::unique_ptr<DataStore> file = DataStore::open(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    AgentRunner::Deps c = config();
    c.store = file.get();
    runner = std::make_unique<AgentRunner>(c);
    DataStore &store = *file;
    conversation = *store.conversations().createConversation();
    const auto stored = [&] { return store.messages(conversation); };
    QStringList fragments;
    for (int i = 0; i < 40; ++i)
        fragments << QStringLiteral("第%1段。").arg(i);
    FakeLLMServer::Reply slow = FakeLLMServer::textPieces(fragments);
    slow.pauseMs = 60;
    server.enqueue(slow);

    int draftWrites = 0;
    QList<qint64> draftRows;
    ConversationCore &core = store.conversations();
    QObject::connect(&core, &ConversationCore::rowAppended, &core, [&](const StoredMessage &m) {
        if (m.draft) {
            ++draftWrites;
            draftRows << m.id;
        }
    });
    QObject::connect(&core, &ConversationCore::rowChanged, &core, [&](const StoredMessage &m) {
        if (m.draft)
            ++draftWrites;
    });
    QElapsedTimer clock;
    clock.start();
    AgentEventStream stream = runner->send(conversation, QStringLiteral("讲个长故事"), {});
    // Mid-reply the store already holds what arrived, as a draft the chat does not show.
    const auto holdsDraft = [&](const QString &text) {
        const QList<StoredMessage> rows = stored();
        return std::any_of(rows.cbegin(), rows.cend(), [&](const StoredMessage &m) { return m.draft && m.content.contains(text); });
    };
    ASSERT_EVENTUALLY(holdsDraft(QStringLiteral("第3段")));
    // In the file, as another connection reads it.
    {
        sqlite3 *reader = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *query = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT draft, content FROM MessageRecord WHERE role = 'assistant'", -1, &query, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(query, 0), 1);
        EXPECT_TRUE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 1))).startsWith(QStringLiteral("第0段")));
        sqlite3_finalize(query);
        sqlite3_close(reader);
    }
    const QList<AgentEvent> events = collect(std::move(stream));
    const qint64 elapsed = clock.elapsed();

    const QStringList names = eventNames(events);
    EXPECT_EQ(names.first(2), (QStringList{"saved", "thinking"}));
    EXPECT_EQ(names.last(2), (QStringList{"committed", "finished"}));
    ASSERT_EQ(draftRows.size(), 1);
    EXPECT_GE(draftWrites, 2);
    EXPECT_LE(draftWrites, elapsed / 1000 + 2) << draftWrites << " writes in " << elapsed << " ms";
    const QList<StoredMessage> rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].id, draftRows.first());
    EXPECT_FALSE(rows[1].draft);
    EXPECT_EQ(rows[1].content, fragments.join(QString()));
}

// A reply that fails mid-way keeps what arrived in its draft's row, marked interrupted; a
// stopped one leaves no draft behind.
TEST_F(AgentTest, AFailedOrStoppedReplyLeavesNoDraft)
{
    FakeLLMServer::Reply dropped = FakeLLMServer::droppedStream(FakeLLMServer::chunkLine({{"content", "半句"}}));
    dropped.pauseMs = 50;
    server.enqueue(dropped);
    collect(runner->send(conversation, QStringLiteral("说吧"), {}));
    QList<StoredMessage> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].content, QStringLiteral("半句"));
    EXPECT_EQ(rows[1].replyEnding(), ReplyEnding::interrupted);
    EXPECT_FALSE(rows[1].draft);
    EXPECT_TRUE(rows[2].error.has_value());

    FakeLLMServer::Reply slow = FakeLLMServer::textPieces({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    slow.pauseMs = 300;
    server.enqueue(slow);
    AgentEventStream stream = runner->send(conversation, QStringLiteral("再说"), {});
    const auto holdsDraft = [this] {
        const QList<StoredMessage> rows = stored();
        return std::any_of(rows.cbegin(), rows.cend(), [](const StoredMessage &m) { return m.draft; });
    };
    ASSERT_EVENTUALLY(holdsDraft());
    stream.cancel();
    collect(std::move(stream));
    collect(runner->run([](Turn) -> QCoro::Task<> { co_return; }));
    for (const StoredMessage &m : stored())
        EXPECT_FALSE(m.draft) << m.content.toStdString();
    EXPECT_EQ(stored().size(), 4);
}

// What the last run was still writing when it ended: the reply keeps what had arrived, marked
// interrupted, the tool call is cut off with what it was about to do, and each such
// conversation ends in a failure to retry, which asks the model again.
TEST_F(AgentTest, TheLastRunsHalfWrittenRowsAreToldAsCutOff)
{
    ConversationCore &core = store.conversations();
    core.keep(draftRow(conversation, MessageRole::user, QStringLiteral("讲个故事"), false));
    core.keep(draftRow(conversation, MessageRole::assistant, QStringLiteral("从前有座山，"), true));

    const qint64 other = *core.createConversation();
    core.keep(draftRow(other, MessageRole::user, QStringLiteral("记一下买牛奶"), false));
    StoredMessage reply = draftRow(other, MessageRole::assistant, QString(), false);
    reply.toolCallsJSON = QStringLiteral(R"([{"id":"c1","type":"function","function":{"name":"note","arguments":"{\"what\":\"买牛奶\"}"}}])");
    core.keep(reply);
    StoredMessage call = draftRow(other, MessageRole::tool, QString(), true);
    call.toolCallId = QStringLiteral("c1");
    call.toolName = QStringLiteral("note");
    call.toolArgs = QStringLiteral(R"({"what":"买牛奶"})");
    call.toolTitle = QStringLiteral("记下 买牛奶");
    call.setStatus(ToolStatus::automatic);
    core.keep(call);
    // A draft with no text yet leaves nothing.
    const qint64 empty = *core.createConversation();
    core.keep(draftRow(empty, MessageRole::user, QStringLiteral("在吗"), false));
    core.keep(draftRow(empty, MessageRole::assistant, QStringLiteral("  "), true));

    runner->recoverCutOffTurns();

    QList<StoredMessage> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].content, QStringLiteral("从前有座山，"));
    EXPECT_EQ(rows[1].replyEnding(), ReplyEnding::interrupted);
    EXPECT_FALSE(rows[1].draft);
    EXPECT_EQ(rows[2].failureKind(), std::optional(MessageErrorKind::cutOff));
    EXPECT_EQ(rows[2].error, kCutOffText);
    EXPECT_EQ(replyErrorText(rows[2], QStringLiteral("en")),
              QStringLiteral("The reply was cut off: the app quit while answering. Tap Retry to go on."));

    const QList<StoredMessage> tool = store.messages(other);
    ASSERT_EQ(tool.size(), 4);
    EXPECT_EQ(tool[2].status(), std::optional(ToolStatus::failed));
    EXPECT_EQ(tool[2].failureKind(), std::optional(MessageErrorKind::cutOff));
    EXPECT_FALSE(tool[2].error.has_value()) << "the call's result is for the model, not a failed turn";
    EXPECT_EQ(tool[2].toolTitle, QStringLiteral("记下 买牛奶"));
    EXPECT_EQ(tool[2].content, kToolCutOffText);
    EXPECT_EQ(tool[3].failureKind(), std::optional(MessageErrorKind::cutOff));
    EXPECT_EQ(store.messages(empty).size(), 2);
    EXPECT_EQ(store.messages(empty).last().failureKind(), std::optional(MessageErrorKind::cutOff));
    EXPECT_TRUE(core.drafts().isEmpty());
    EXPECT_EQ(toolRuns, 0);

    // Retry takes the cut-off reply back and asks again.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("从前有座山，山里有座庙。")}));
    collect(runner->retryTurn(conversation));
    rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].content, QStringLiteral("从前有座山，山里有座庙。"));
    // The model is told the cut-off call's outcome is unknown.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("要我再记一次吗？")}));
    collect(runner->retryTurn(other));
    const nlohmann::json sent = requestMessages(1);
    EXPECT_NE(sent.dump().find(kToolCutOffText.toStdString()), std::string::npos) << sent.dump();
}

// A tool call is in the store before it runs, hidden as a draft, and the finished call takes
// that row.
TEST_F(AgentTest, ARunningToolCallIsWrittenDownBeforeItRuns)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"c1", "slow", "{}"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好了")}));
    QList<StoredMessage> whileRunning;
    QObject::connect(&store.conversations(), &ConversationCore::rowAppended, &store.conversations(),
                     [&](const StoredMessage &m) {
                         if (m.is(MessageRole::tool))
                             whileRunning << m;
                     });
    const QList<AgentEvent> events = collect(runner->send(conversation, QStringLiteral("慢慢来"), {}));
    EXPECT_EQ(eventNames(events).last(), QStringLiteral("finished"));
    ASSERT_EQ(whileRunning.size(), 1);
    EXPECT_TRUE(whileRunning.first().draft);
    EXPECT_EQ(toolRuns, 1);
    const QList<StoredMessage> rows = stored();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].id, whileRunning.first().id);
    EXPECT_FALSE(rows[2].draft);
    EXPECT_EQ(rows[2].status(), std::optional(ToolStatus::automatic));
}

// A reply the store cannot take (the disk filled while it streamed) stays pending and shown,
// its tools do not run, and once the disk has room again it reaches the file with the failure
// after it: no tool row answers a call of a reply that was never stored.
TEST_F(AgentTest, AReplyThatCannotBeStoredRunsNoTools)
{
    const LanguageOverride chinese(QStringLiteral("zh"));
    FullDisk disk;
    QString error;
    const QString path = env.path(QStringLiteral("full.store"));
    std::unique_ptr<DataStore> file = DataStore::open(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    AgentRunner::Deps c = config();
    c.store = file.get();
    AgentRunner onDisk(c);
    const qint64 talk = *file->conversations().createConversation();
    QList<StoredMessage> shown;
    QObject::connect(&file->conversations(), &ConversationCore::rowAppended, file.get(), [&](const StoredMessage &m) {
        shown << m;
        if (m.is(MessageRole::user))
            disk.setFull(true);
    });
    QObject::connect(&file->conversations(), &ConversationCore::rowChanged, file.get(),
                     [&](const StoredMessage &m) { shown << m; });
    QSignalSpy failed(file.get(), &DataStore::saveFailed);

    server.enqueue(FakeLLMServer::toolCallStream({{"c1", "note", R"({"what":"买牛奶"})"}}, QStringLiteral("这就记下。")));
    const QList<AgentEvent> events = collect(onDisk.send(talk, QStringLiteral("记一下买牛奶"), {}));
    ASSERT_EQ(eventNames(events).last(), QStringLiteral("error"));
    EXPECT_TRUE(events.last().text.startsWith(kNotStoredPrefix)) << events.last().text.toStdString();
    EXPECT_TRUE(events.last().text.contains(DataStore::writeFailureText(StoreFailure::diskFull)));
    EXPECT_EQ(toolRuns, 0);
    EXPECT_EQ(failed.count(), 1);
    // The reply was announced, so the chat keeps showing it.
    ASSERT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const StoredMessage &m) {
        return m.is(MessageRole::assistant) && !m.draft && m.toolCallsJSON;
    }));

    disk.setFull(false);
    ASSERT_TRUE(file->save());
    file.reset();
    std::unique_ptr<DataStore> reopened = DataStore::open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    const QList<StoredMessage> rows = reopened->messages(talk);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].content, QStringLiteral("这就记下。"));
    EXPECT_TRUE(rows[1].toolCallsJSON.has_value());
    EXPECT_EQ(rows[2].failureKind(), std::optional(MessageErrorKind::notStored));
    for (const StoredMessage &m : rows)
        EXPECT_FALSE(m.is(MessageRole::tool));
}

// A service that goes quiet mid-reply is told once per quiet spell; the turn waits on and ends
// as usual when the text comes.
TEST_F(AgentTest, AServiceGoingQuietIsToldAndTheTurnWaitsOn)
{
    FakeLLMServer::Reply quiet = FakeLLMServer::textPieces({QStringLiteral("先说"), QStringLiteral("后说")});
    quiet.silenceAfter = 1;
    quiet.silenceMs = 1600;
    server.enqueue(quiet);
    stallSeconds = 1;
    const QList<AgentEvent> events = collect(runner->send(conversation, QStringLiteral("在吗"), {}));
    const QStringList names = eventNames(events);
    EXPECT_EQ(names.count(QStringLiteral("stalled")), 1) << names.join(u' ').toStdString();
    EXPECT_LT(names.indexOf(QStringLiteral("stalled")), names.lastIndexOf(QStringLiteral("delta")));
    EXPECT_EQ(names.last(), QStringLiteral("finished"));
    EXPECT_EQ(stored().last().content, QStringLiteral("先说后说"));
}

// Each event of a stream tells the draft the text grew: what that costs may not grow with the
// reply, or a reply of megabytes holds the window for seconds at a time. A text that ends in a
// space is the case a copy of it (to see whether it is blank) makes long.
TEST_F(AgentTest, ADraftTakesEachEventOfALongReplyAtTheSameCost)
{
    QString text = QStringLiteral("回复 ").repeated(1024 * 1024);
    ReplyDraft draft(store.conversations(), conversation, text, std::chrono::hours(1));
    draft.changed();
    ASSERT_TRUE(draft.id().has_value());
    QElapsedTimer clock;
    clock.start();
    for (int event = 0; event < 10000; ++event) {
        text += u' ';
        draft.changed();
    }
    EXPECT_LT(clock.elapsed(), 1000);
}
