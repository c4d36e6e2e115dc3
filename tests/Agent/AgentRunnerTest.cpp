/*
 * Plays whole turns of the agent against a scripted model service and judges them by the events
 * streamed out, the rows left in the store and the requests the service received. A test enqueues
 * its replies ahead of the turn that uses them, in the order the requests will come, then drains
 * the stream with collect(), or drops it midway to act as a Stop. Row and request indices run on
 * across turns, so a later turn continues the count of an earlier one. Tests that need other
 * limits or callbacks alter a copy of config() and build their own runner over the same store.
 */
#include "AgentFixture.h"
#include "Eventually.h"
#include "ReplyTexts.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <nlohmann/json.hpp>

using Call = FakeLLMServer::ScriptedCall;

namespace {

// Compares a reply as a whole, since the number of deltas it is cut into is not part of what the
// tests fix.
QString joinedDeltas(const QList<AgentEvent> &events)
{
    QString text;
    for (const AgentEvent &e : events) {
        if (e.kind == AgentEvent::Kind::delta)
            text += e.text;
    }
    return text;
}

} // namespace

TEST_F(AgentTest, PlainReplyStreamsAndStoresBothMessages)
{
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好，"), QStringLiteral("我在。")}));
    const auto events = collect(runner->send(conversation, QStringLiteral("在吗"), {}));

    EXPECT_EQ(eventNames(events), (QStringList{"saved", "thinking", "delta", "committed", "finished"}));
    EXPECT_EQ(joinedDeltas(events), QStringLiteral("你好，我在。"));
    ASSERT_EQ(roles(), (QStringList{"user", "assistant"}));
    EXPECT_EQ(stored()[1].content, QStringLiteral("你好，我在。"));
    EXPECT_FALSE(stored()[1].toolCallsJSON.has_value());
    // Both rows are records of this conversation, numbered in order, and the conversation was touched.
    const auto row = store.messageRecord(stored()[1].id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->conversationId(), conversation);
    EXPECT_LT(stored()[0].id, stored()[1].id);
    EXPECT_EQ(conversationsByUpdate(store).value(0), conversation);
    const auto sent = requestMessages(0);
    // The system prompt and the user's message. The fixture's prompt echoes the latest user text,
    // which shows what the runner passed to it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["content"], "系统：在吗");
    EXPECT_EQ(sent[1]["content"], "在吗");
}

TEST_F(AgentTest, TwoToolCallsInOneRoundRunInOrderThenTheModelAnswers)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"c1", "note", R"({"what":"milk"})"}, {"c2", "note", R"({"what":"bread"})"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("都记好了。")}));
    const auto events = collect(runner->send(conversation, QStringLiteral("记下牛奶和面包"), {}));

    // The first round carries no text, so no delta comes before its commit. Each call has run
    // before the next one starts, and the second "thinking" belongs to the request that brings the
    // results back.
    EXPECT_EQ(eventNames(events), (QStringList{"saved", "thinking", "committed", "toolStarted", "toolRan", "toolStarted",
                                               "toolRan", "thinking", "delta", "committed", "finished"}));
    // Index 3 is the first toolStarted: its detail is the tool's description of the call with an
    // ellipsis, while the stored title below has none.
    EXPECT_EQ(events[3].detail, QStringLiteral("记下 milk…"));
    EXPECT_EQ(roles(), (QStringList{"user", "assistant", "tool", "tool", "assistant"}));
    const auto rows = stored();
    EXPECT_EQ(rows[2].toolStatus, QStringLiteral("auto"));
    EXPECT_EQ(rows[2].content, QStringLiteral("记好了 milk"));
    EXPECT_EQ(rows[2].toolTitle, QStringLiteral("记下 milk"));
    EXPECT_TRUE(chatCardFromJSONText(rows[2].cardJSON).has_value());
    ASSERT_EQ(actions().size(), 2);
    EXPECT_EQ(actions()[1].status, QStringLiteral("auto"));
    // The second request carries both results right after the call.
    const auto sent = requestMessages(1);
    // System prompt, user message, the assistant message with both calls, then one result for each
    // call in the order they were asked.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2]["tool_calls"].size(), 2u);
    EXPECT_EQ(sent[3]["tool_call_id"], "c1");
    EXPECT_EQ(sent[4]["tool_call_id"], "c2");
}

TEST_F(AgentTest, ApprovalAskedThenRefusedContinuesWithTheRefusal)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"m1", "send_mail", R"({"what":"letter"})"}}));
    auto events = collect(runner->send(conversation, QStringLiteral("帮我发邮件"), {}));
    ASSERT_EQ(eventNames(events).last(), QStringLiteral("awaitingApproval"));
    // The event carries the id of the stored tool row that waits for a decision; resume() takes
    // that id.
    const qint64 pendingId = events.last().ids.value(0);
    EXPECT_EQ(store.message(pendingId)->toolStatus, QStringLiteral("pending"));
    // Still one request: the turn pauses here and the model isn't asked again until the user
    // decides.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(actions().isEmpty());

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的，不发了。")}));
    events = collect(runner->resume(conversation, pendingId, false));
    // Neither "saved", as no user message is added, nor "toolStarted", as the refused call doesn't
    // run.
    EXPECT_EQ(eventNames(events), (QStringList{"thinking", "delta", "committed", "finished"}));
    EXPECT_EQ(store.message(pendingId)->toolStatus, QStringLiteral("rejected"));
    EXPECT_EQ(store.message(pendingId)->content, kRefusedText);
    ASSERT_EQ(actions().size(), 1);
    EXPECT_EQ(actions()[0].status, QStringLiteral("rejected"));
    EXPECT_EQ(toolRuns, 0);
    // Messages 0 to 2 are the prompt, the user's text and the call, so 3 is the call's result: the
    // model reads the refusal as the tool's answer.
    EXPECT_EQ(requestMessages(1)[3]["content"], kRefusedText.toStdString());

    // A decision on a call already decided changes nothing.
    EXPECT_TRUE(collect(runner->resume(conversation, pendingId, true)).isEmpty());
    EXPECT_EQ(toolRuns, 0);
}

TEST_F(AgentTest, ApprovedCallRunsAndRecordsApproved)
{
    // send_mail has external risk and no entry in `policies`, so the default policy makes the turn
    // stop and ask.
    server.enqueue(FakeLLMServer::toolCallStream({{"m1", "send_mail", "{}"}}));
    const auto first = collect(runner->send(conversation, QStringLiteral("发邮件"), {}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("准备好了。")}));
    const auto events = collect(runner->resume(conversation, first.last().ids.value(0), true));
    EXPECT_EQ(eventNames(events), (QStringList{"toolStarted", "toolRan", "thinking", "delta", "committed", "finished"}));
    // The toolRan event's detail holds the outcome, the same word that goes to the action log.
    EXPECT_EQ(events[1].detail, QStringLiteral("approved"));
    EXPECT_EQ(actions().value(0).status, QStringLiteral("approved"));
}

TEST_F(AgentTest, FailingToolIsReportedToTheModelWithoutItsCard)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"b1", "broken", "{}"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("出了点问题。")}));
    const auto events = collect(runner->send(conversation, QStringLiteral("试试"), {}));
    EXPECT_EQ(eventNames(events).last(), QStringLiteral("finished"));
    // Row 0 is the user's message, row 1 the assistant's call and row 2 the tool's result.
    const StoredMessage tool = stored()[2];
    EXPECT_EQ(tool.toolStatus, QStringLiteral("failed"));
    // The message of the ToolError becomes a JSON object, so the model gets an answer to its call
    // and the turn can go on to finish.
    EXPECT_EQ(tool.content, QStringLiteral(R"({"error":"缺少参数 what"})"));
    EXPECT_FALSE(tool.cardJSON.has_value());
    EXPECT_EQ(actions().value(0).status, QStringLiteral("failed"));
}

TEST_F(AgentTest, AToolThatAnsweredButDidNotGetItsTaskDoneIsNotRecordedAsDone)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"h1", "half_done", "{}"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("没有做成。")}));
    collect(runner->send(conversation, QStringLiteral("试试"), {}));
    const StoredMessage tool = stored()[2];
    // half_done returns normally and sets `unfinished` in its report. That marks the row failed
    // although nothing was thrown.
    EXPECT_EQ(tool.toolStatus, QStringLiteral("failed"));
    // The model still reads the tool's own answer.
    EXPECT_EQ(tool.content, QStringLiteral(R"({"status":"failed"})"));
    EXPECT_EQ(actions().value(0).status, QStringLiteral("failed"));
}

TEST_F(AgentTest, ModelThatKeepsCallingToolsStopsAfterEightRequests)
{
    // Ten replies for eight requests: two are left over, so it is the runner's limit that ends the
    // turn and not a server out of replies.
    for (int i = 0; i < 10; ++i)
        server.enqueue(FakeLLMServer::toolCallStream({{QStringLiteral("r%1").arg(i), "note", "{}"}}));
    const auto events = collect(runner->send(conversation, QStringLiteral("一直做"), {}));
    EXPECT_EQ(server.requests().size(), 8);
    EXPECT_EQ(eventNames(events).last(), QStringLiteral("finished"));
    EXPECT_EQ(stored().last().content, kRoundLimitText);
    // Each of the eight replies holds one call, and the call in the last of them still runs before
    // the limit text is stored.
    EXPECT_EQ(toolRuns, 8);
}

TEST_F(AgentTest, BadModelOutputIsAnsweredAndTheTurnEndsCleanly)
{
    // An unknown tool and arguments that are not JSON, then an empty reply.
    server.enqueue(FakeLLMServer::toolCallStream({{"u1", "launch_rocket", "{}"}, {"n1", "note", "not json"}}));
    server.enqueue(FakeLLMServer::textStream({}));
    const auto events = collect(runner->send(conversation, QStringLiteral("乱来"), {}));
    // Two calls but one toolStarted and toolRan pair: the unknown tool gets its failed row without
    // being announced as started.
    EXPECT_EQ(eventNames(events), (QStringList{"saved", "thinking", "committed", "toolStarted", "toolRan", "thinking",
                                               "committed", "finished"}));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2].toolStatus, QStringLiteral("failed"));
    EXPECT_EQ(rows[2].toolTitle, QStringLiteral("launch_rocket"));
    EXPECT_EQ(rows[2].content, QStringLiteral(R"({"error":"未知工具 launch_rocket"})"));
    // Arguments that don't parse don't fail the call: note runs without a `what`, and the row
    // keeps the raw text as the model sent it.
    EXPECT_EQ(rows[3].toolStatus, QStringLiteral("auto"));
    EXPECT_EQ(rows[3].toolArgs, QStringLiteral("not json"));
    // An empty reply is still committed as a row, with no delta before it.
    EXPECT_EQ(rows[4].content, QString());
    EXPECT_EQ(actions().size(), 1); // no row for the unknown tool
}

TEST_F(AgentTest, BrokenStreamKeepsThePartialReplyAndRetryClearsIt)
{
    server.enqueue(FakeLLMServer::droppedStream(FakeLLMServer::chunkLine({{"content", "写到一半"}})));
    const auto events = collect(runner->send(conversation, QStringLiteral("写首诗"), {}));
    ASSERT_EQ(eventNames(events).last(), QStringLiteral("error"));
    auto rows = stored();
    // The user's message, the partial reply marked as interrupted, and a separate row that holds
    // the error.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].content, QStringLiteral("写到一半"));
    EXPECT_EQ(rows[1].replyEnding(), ReplyEnding::interrupted);
    ASSERT_TRUE(rows[2].error.has_value());
    EXPECT_EQ(*rows[2].error, QStringLiteral("网络连接失败，请检查网络。"));

    // The same failure after the machine slept reads as a background interruption.
    server.enqueue(FakeLLMServer::droppedStream(FakeLLMServer::chunkLine({{"content", "again"}})));
    auto slept = config();
    // Gives 0, 1, 2 and so on, so two readings within a turn differ, as they would after a sleep.
    // `mutable` lets the lambda advance its own counter.
    slept.backgroundEpoch = [n = 0]() mutable { return n++; };
    AgentRunner sleepy(slept);
    collect(sleepy.retryTurn(conversation));
    rows = stored();
    // Three rows again, not five: the retry took away the partial reply and the error of the first
    // attempt before adding its own.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].error, kBackgroundInterruptedText);

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("完整的诗")}));
    collect(runner->retryTurn(conversation));
    EXPECT_EQ(roles(), (QStringList{"user", "assistant"}));
    EXPECT_EQ(stored()[1].content, QStringLiteral("完整的诗"));
}

// A reply that asks for more actions at once than are taken runs none and says so; Retry asks the
// model again with a note to take fewer at a time, instead of the same question again.
TEST_F(AgentTest, TooManyActionsAtOnceRunNoneAndRetryAsksForFewer)
{
    QList<FakeLLMServer::ScriptedCall> calls;
    // Each call gets its own id, c0 to c128, and valid arguments, so the number of calls is the
    // one thing out of the ordinary.
    for (int i = 0; i < 129; ++i)
        calls << FakeLLMServer::ScriptedCall{QStringLiteral("c%1").arg(i), QStringLiteral("note"), QStringLiteral(R"({"what":"x"})")};
    server.enqueue(FakeLLMServer::toolCallStream(calls, QStringLiteral("这就记下"), 4096));
    const auto events = collect(runner->send(conversation, QStringLiteral("记一百多条"), {}));
    ASSERT_EQ(eventNames(events).last(), QStringLiteral("error"));
    EXPECT_EQ(toolRuns, 0);
    auto rows = stored();
    ASSERT_EQ(rows.size(), 3);
    // The text that came before the calls stays as an interrupted reply, and the error has a row
    // of its own.
    EXPECT_EQ(rows[1].replyEnding(), ReplyEnding::interrupted);
    // The kind is told from the stored row, which is what a later retry has to go by.
    EXPECT_EQ(rows[2].failureKind(), std::optional(MessageErrorKind::tooManyActions));
    EXPECT_EQ(replyErrorText(rows[2], QStringLiteral("en")),
              QStringLiteral("The reply asked for too many actions at once, so none of them ran. Tap Retry to have it take "
                             "them a few at a time."));

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("我分几次来记。")}));
    collect(runner->retryTurn(conversation));
    EXPECT_EQ(roles(), (QStringList{"user", "assistant"}));
    EXPECT_EQ(stored()[1].content, QStringLiteral("我分几次来记。"));
    // Request 1 is the retry. The note about fewer calls goes into the system prompt, message 0,
    // while the user's question stays unchanged as the last message.
    const auto retried = requestMessages(1);
    const std::string prompt = retried[0]["content"].get<std::string>();
    EXPECT_NE(prompt.find("太多个工具调用"), std::string::npos) << prompt;
    EXPECT_EQ(retried.back()["content"], "记一百多条");
    // A retry of any other failure asks as before.
    EXPECT_EQ(requestMessages(0)[0]["content"].get<std::string>().find("太多个工具调用"), std::string::npos);
}

TEST_F(AgentTest, ServiceThatAnswersWithoutAStream)
{
    // A whole completion is the reply.
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "一次说完"}}));
    auto events = collect(runner->send(conversation, QStringLiteral("在吗"), {}));
    // The same events as for a streamed reply: the whole text arrives as a delta, so the consumer
    // needs no second path.
    EXPECT_EQ(eventNames(events), (QStringList{"saved", "thinking", "delta", "committed", "finished"}));
    EXPECT_EQ(stored().last().content, QStringLiteral("一次说完"));

    // A page of a proxy ends the turn with an error to retry, not an empty reply, and the
    // error names the address that answered with a page.
    server.enqueue(FakeLLMServer::raw(200, "<html><body>Login</body></html>", "text/html"));
    events = collect(runner->send(conversation, QStringLiteral("再问"), {}));
    ASSERT_EQ(eventNames(events).last(), QStringLiteral("error"));
    const auto rows = stored();
    // Two rows from the first turn, then the new question and its error. No text had arrived, so
    // there is no partial reply between them.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[3].content.isEmpty());
    const QString address = server.baseURL() + QStringLiteral("/chat/completions");
    EXPECT_EQ(rows[3].error, address + QStringLiteral(" 返回的是一个网页，不是模型服务。请检查「设置 → 模型」里的服务地址。"));
    EXPECT_EQ(rows[3].failureKind(), std::optional<MessageErrorKind>(MessageErrorKind::webPage));
    // The stored error is Chinese text. The English one is made from the row when shown and keeps
    // the address that was stored in it.
    EXPECT_EQ(replyErrorText(rows[3], QStringLiteral("en")),
              address + QStringLiteral(" answered with a web page, not the model service. Check the service address in Settings → Models."));
}

TEST_F(AgentTest, StalledServiceIsReportedAsATimeOut)
{
    OpenAIClient::Options options;
    // Short enough to keep the test quick; the stalled server sends nothing that would end the
    // wait earlier.
    options.timeout = std::chrono::milliseconds(300);
    const LLMConfig llm{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
    auto c = config();
    c.llm = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(llm), options);
    // Shares the fixture's store and conversation, so stored() shows what this runner writes.
    AgentRunner impatient(c);
    server.enqueue(FakeLLMServer::stall());
    const auto events = collect(impatient.send(conversation, QStringLiteral("在吗"), {}));
    ASSERT_EQ(eventNames(events).last(), QStringLiteral("error"));
    EXPECT_EQ(stored().last().error, kTimedOutText);
    EXPECT_EQ(stored().last().failureKind(), std::optional<MessageErrorKind>(MessageErrorKind::timedOut));
    // This overload works from the error text alone, without the row.
    EXPECT_EQ(replyErrorText(kTimedOutText, QStringLiteral("en")),
              QStringLiteral("The request timed out: the model service stopped answering. Retry to try again."));
}

TEST_F(AgentTest, StopInTheMiddleStoresNothingFurtherAndStopsTheRequest)
{
    // Whole event lines a piece, so the first text comes after one pause, not after dozens.
    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("第一段"), QStringLiteral("第二段"), QStringLiteral("第三段")}, {}, 120);
    // The pause leaves time to drop the stream after the first delta while later pieces are still
    // to come.
    slow.pauseMs = 150;
    server.enqueue(slow);
    auto stream = runner->send(conversation, QStringLiteral("慢慢说"), {});
    // The stream is owned by this coroutine. Leaving the loop ends the coroutine and destroys the
    // stream, and that alone is the Stop; cancel() is not called.
    const auto events = QCoro::waitFor([](AgentEventStream s) -> QCoro::Task<QList<AgentEvent>> {
        QList<AgentEvent> seen;
        while (auto event = co_await s.next()) {
            seen << *event;
            if (event->kind == AgentEvent::Kind::delta)
                break; // the consumer goes away: the stream is dropped
        }
        co_return seen;
    }(std::move(stream)));
    EXPECT_EQ(eventNames(events).last(), QStringLiteral("delta"));

    // The next turn starts only after the stopped one has wound down.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    const auto next = collect(runner->send(conversation, QStringLiteral("算了"), {}));
    EXPECT_EQ(eventNames(next).last(), QStringLiteral("finished"));
    // The two user rows stand next to each other: the stopped reply left no row, not even for the
    // piece already shown.
    EXPECT_EQ(roles(), (QStringList{"user", "user", "assistant"}));
    EXPECT_EQ(stored()[2].content, QStringLiteral("好"));
}

// The runner torn down mid-reply and mid-tool (the program quitting): what follows in the
// stream or from the tool writes nothing more, asks nothing more, and the turn's events end.
TEST_F(AgentTest, ARunnerThatGoesMidTurnTouchesNothingAfter)
{
    FakeLLMServer::Reply slow = FakeLLMServer::textPieces({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    slow.pauseMs = 150;
    server.enqueue(slow);
    AgentEventStream reply = runner->send(conversation, QStringLiteral("说吧"), {});
    // Reads the rows anew at each poll. A draft among them means the reply has begun to be stored
    // and hasn't finished.
    const auto holdsDraft = [this] {
        const QList<StoredMessage> rows = stored();
        return std::any_of(rows.cbegin(), rows.cend(), [](const StoredMessage &m) { return m.draft; });
    };
    ASSERT_EVENTUALLY(holdsDraft());
    runner.reset();
    // The stream outlives its runner here, and collect() returns only if the stream still comes to
    // an end.
    collect(std::move(reply));
    for (const StoredMessage &m : stored())
        EXPECT_TRUE(m.is(MessageRole::user) || m.draft) << m.role.toStdString() << ": " << m.content.toStdString();

    // A new conversation, so that stored() and roles() below see just the second half of the test.
    conversation = store.conversations().createConversation().value_or(0);
    makeRunner();
    // The slow tool comes first and waits on a timer, which gives the test time to remove the
    // runner while the call is running and `note` is still to come.
    server.enqueue(FakeLLMServer::toolCallStream({{"s1", "slow", "{}"}, {"s2", "note", "{}"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好了")}));
    AgentEventStream calls = runner->send(conversation, QStringLiteral("做两件事"), {});
    // The count goes up as the tool starts, before its wait, so 1 means running and not done.
    ASSERT_EVENTUALLY(toolRuns == 1);
    runner.reset();
    collect(std::move(calls));
    EXPECT_EQ(toolRuns, 1);
    EXPECT_TRUE(actions().isEmpty());
    // One request from each half: the answer queued after the tool calls was not asked for.
    EXPECT_EQ(server.requests().size(), 2);
    ASSERT_EQ(roles(), (QStringList{"user", "assistant", "tool"}));
    EXPECT_TRUE(stored()[2].draft) << "the call was running";
}

TEST_F(AgentTest, CancelledTurnRunsNoFurtherToolCalls)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"s1", "slow", "{}"}, {"s2", "note", "{}"}, {"s3", "note", "{}"}}));
    auto stream = runner->send(conversation, QStringLiteral("做三件事"), {});
    // Returning at the first toolStarted drops the stream while the slow tool is still in its
    // wait.
    QCoro::waitFor([](AgentEventStream s) -> QCoro::Task<> {
        while (auto event = co_await s.next()) {
            if (event->kind == AgentEvent::Kind::toolStarted)
                co_return;
        }
    }(std::move(stream)));
    // Let the running call finish.
    QCoro::waitFor([]() -> QCoro::Task<> {
        QTimer t;
        // Well over the 30 ms the slow tool takes, so its result is stored before the rows are
        // read.
        t.start(100);
        co_await t;
    }());
    EXPECT_EQ(toolRuns, 1);
    const auto rows = stored();
    // The user's message, the assistant's calls and three tool rows: calls that didn't run get a
    // row too, so none is left without an answer.
    ASSERT_EQ(rows.size(), 5);
    // The call already running when the stream was dropped is recorded with its real outcome, not
    // as interrupted.
    EXPECT_EQ(rows[2].toolStatus, QStringLiteral("auto"));
    for (int i : {3, 4}) {
        EXPECT_EQ(rows[i].toolStatus, QStringLiteral("rejected"));
        EXPECT_EQ(rows[i].content, kToolInterruptedText);
    }
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AgentTest, WithdrawnConsentStopsTheTurnBeforeAnyRequest)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"m1", "send_mail", "{}"}}));
    const auto first = collect(runner->send(conversation, QStringLiteral("发邮件"), {}));
    // The runner asks through a callback that reads this member, so the change counts from its
    // next check on, even for a call that was pending before.
    consent = false;
    const auto events = collect(runner->resume(conversation, first.last().ids.value(0), true));
    EXPECT_EQ(eventNames(events).last(), QStringLiteral("error"));
    // The one request is the first turn's. Approving the call didn't lead to a second one.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(stored().last().error, kNoConsentText);
}

TEST_F(AgentTest, PendingCallIsCancelledByANewMessage)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"m1", "send_mail", "{}"}}));
    const auto first = collect(runner->send(conversation, QStringLiteral("发邮件"), {}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    collect(runner->send(conversation, QStringLiteral("不用了"), {}));
    const auto cancelled = store.message(first.last().ids.value(0));
    // The new message settles the waiting call, so its row no longer reads as pending.
    EXPECT_EQ(cancelled->toolStatus, QStringLiteral("rejected"));
    EXPECT_EQ(cancelled->content, kPendingCancelledText);
    // Unlike a refusal by the user, which leaves a "rejected" entry, a call cancelled this way
    // isn't logged.
    EXPECT_TRUE(actions().isEmpty());
}

TEST_F(AgentTest, ImagesGoToTheModelOnceAndAreCappedAtNine)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("img%1").arg(i);
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("看到了")}));
    collect(runner->send(conversation, QString(), names));
    const StoredMessage user = stored()[0];
    EXPECT_EQ(user.imagePath, QStringLiteral("img0"));
    // The first image goes in imagePath and eight more here, which makes nine; the last three of
    // the twelve are dropped.
    EXPECT_EQ(user.extraImages.size(), 8);
    const auto content = requestMessages(0)[1]["content"];
    ASSERT_TRUE(content.is_array());
    // Nine images and one text part. The text comes last, at index 9, and takes the place of the
    // message the user left empty.
    EXPECT_EQ(content.size(), 10u);
    EXPECT_EQ(content[9]["text"], "请看这几张图片");
}

TEST_F(AgentTest, ImageRequestFallsBackWithoutStreamingWhenNoByteArrives)
{
    auto c = config();
    // In seconds, unlike the client's timeout in milliseconds used in the time-out test.
    c.firstByteTimeout = 0.2;
    AgentRunner quick(c);
    // The stall answers the streamed request; the completion after it is for the fallback, which
    // asks without a stream.
    server.enqueue(FakeLLMServer::stall());
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "一只猫"}}));
    const auto events = collect(quick.send(conversation, QStringLiteral("这是什么"), {QStringLiteral("cat")}));
    EXPECT_EQ(eventNames(events), (QStringList{"saved", "thinking", "delta", "committed", "finished"}));
    EXPECT_EQ(joinedDeltas(events), QStringLiteral("一只猫"));
    // The 0.2 second limit is logged without decimals, hence "0s".
    EXPECT_TRUE(logLines.contains(QStringLiteral("image stream: no first byte in 0s, fallback to complete()")));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(AgentTest, ConsentIsAskedAgainBeforeTheImageFallbackAndARetry)
{
    auto c = config();
    c.firstByteTimeout = 0.2;
    AgentRunner quick(c);
    server.enqueue(FakeLLMServer::stall());
    // Withdrawn while the image request waits for its first byte.
    QTimer::singleShot(50, [this] { consent = false; });
    // Consent goes after 50 ms, inside the 200 ms wait for a first byte, so the request is already
    // out and the fallback is what the next check stops.
    const auto events = collect(quick.send(conversation, QStringLiteral("这是什么"), {QStringLiteral("cat")}));
    EXPECT_EQ(eventNames(events).last(), QStringLiteral("error"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(stored().last().error, kNoConsentText);

    const auto retried = collect(quick.retryTurn(conversation));
    EXPECT_EQ(eventNames(retried).last(), QStringLiteral("error"));
    EXPECT_EQ(server.requests().size(), 1);
    // Two rows, not three: the retry replaces the earlier error row with its own.
    EXPECT_EQ(roles(), (QStringList{"user", "assistant"}));
}

TEST_F(AgentTest, StopDuringTheYieldBeforeThePromptReadsNothingMore)
{
    int prompts = 0;
    auto c = config();
    // Counts the calls through a reference, so `prompts` is declared ahead of the runner and
    // outlives it.
    c.systemPrompt = [&prompts](qint64, QString) -> QCoro::Task<QString> {
        ++prompts;
        co_return QString();
    };
    AgentRunner counted(c);
    auto stream = counted.send(conversation, QStringLiteral("在吗"), {});
    QCoro::waitFor([](AgentEventStream s) -> QCoro::Task<> {
        while (auto event = co_await s.next()) {
            if (event->kind == AgentEvent::Kind::thinking) {
                // "thinking" is sent before the prompt is built, which is the gap this test aims
                // at.
                s.cancel(); // Stop, while the round yields before its prompt
                co_return;
            }
        }
    }(std::move(stream)));
    QCoro::waitFor([]() -> QCoro::Task<> {
        QTimer t;
        // Gives a round that wrongly went on the time to ask for its prompt or send a request
        // before the checks below.
        t.start(50);
        co_await t;
    }());
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(server.requests().isEmpty());
    // The user's message was stored before the Stop and stays.
    EXPECT_EQ(roles(), (QStringList{"user"}));
}

TEST_F(AgentTest, ReasoningOfACallGoesBackWithItsFollowUpOnly)
{
    policies[QStringLiteral("send_mail")] = Policy::Ask;
    // Builds the event stream by hand to put a reasoning chunk ahead of the call, then ends it
    // with the finish reason and the closing line.
    auto callWithReasoning = [](const char *id, const char *name) {
        QByteArray events = FakeLLMServer::chunkLine({{"reasoning_content", "先想想"}});
        events += FakeLLMServer::chunkLine(
            {{"tool_calls", {{{"index", 0}, {"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", "{}"}}}}}}});
        events += FakeLLMServer::chunkLine(nlohmann::json::object(), std::string("tool_calls"));
        events += FakeLLMServer::doneLine();
        return FakeLLMServer::eventStream(events);
    };
    // Counts the messages of one request that carry reasoning, so 1 means that just the call at
    // hand brought it along.
    auto reasoningSent = [this](int request) {
        int n = 0;
        for (const auto &m : requestMessages(request))
            n += m.contains("reasoning_content") ? 1 : 0;
        return n;
    };

    // A call waiting for approval keeps its reasoning while a turn of another conversation
    // runs and finishes.
    server.enqueue(callWithReasoning("m1", "send_mail"));
    const auto asked = collect(runner->send(conversation, QStringLiteral("发邮件"), {}));
    ASSERT_EQ(eventNames(asked).last(), QStringLiteral("awaitingApproval"));
    const qint64 other = store.conversations().createConversation().value_or(0);
    server.enqueue(callWithReasoning("n1", "note"));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("记好了")}));
    collect(runner->send(other, QStringLiteral("记一下"), {}));
    // Request 0 asked for the mail and request 1 began the other conversation, so 2 is the one
    // that returns the note's result.
    EXPECT_EQ(reasoningSent(2), 1);

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("准备好了")}));
    collect(runner->resume(conversation, asked.last().ids.value(0), true));
    // The mail call's reasoning is still there, though the other conversation's turn finished in
    // between and dropped its own.
    EXPECT_EQ(reasoningSent(3), 1);

    // The exchange is over: the next message goes without it.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    collect(runner->send(conversation, QStringLiteral("谢谢"), {}));
    EXPECT_EQ(reasoningSent(4), 0);
    // Nothing is kept once both exchanges are over, so reasoning doesn't pile up in the runner
    // from turn to turn.
    EXPECT_TRUE(runner->reasoning().isEmpty());
}
