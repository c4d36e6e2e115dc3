/*
 * Runs conversation turns one after another and streams their events to the caller. send, resume
 * and retryTurn each wrap a body coroutine that run queues behind the previous turn; the bodies
 * prepare the stored rows and end in drive, which calls loop. A round of loop reads the
 * conversation from the store, builds the request, streams and stores the reply, then handles its
 * tool calls, until a reply makes no calls, approval is needed, or the turn fails or is stopped.
 * The store carries the conversation between rounds, while reasoning and loaded images are kept in
 * memory. The runner can be destroyed during a wait, so its members are used again only after a
 * QPointer test.
 */
#include "AgentRunner.h"

#include "MessageWindow.h"
#include "ReplyDraft.h"
#include "ReplyTexts.h"

#include "AppLanguage.h"
#include "LLMError.h"
#include "SSEAccumulator.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QTextStream>

#include <QCoro/QCoroSignal>
#include <QCoroTimer>

#include <nlohmann/json.hpp>

namespace {

// Counts rounds of tool calls within one drive. After the eighth the turn ends with a limit
// message instead of a ninth request.
constexpr int kMaxRounds = 8;

// Told the model when the user retries a reply that asked for more tool calls at once than are
// taken: asked the same way, it would most likely ask the same again.
const QString kFewerActionsNote = QStringLiteral(
    "你上一次的回复一次请求了太多个工具调用，超过了程序一次能执行的数量，所以一个也没有执行。"
    "这次请每轮只调用少量工具，分几轮完成；一次做不完的，先告诉用户打算怎么分步来做。");
// Counts messages that may go to the model; failures and undecided tool requests are skipped
// first. historyMessages may send fewer, since it moves the start to a suitable message.
constexpr int kHistoryWindow = 40;
// Shortens the result in the action log alone; the tool message the model reads keeps the full
// text.
constexpr int kAuditResultLength = 2000;

// Consent was withdrawn between two requests of one round.
struct ConsentWithdrawn : std::exception
{
    // The type derives from std::exception, so loop must catch it before its general handler,
    // which would otherwise record it as a plain failure.
    const char *what() const noexcept override { return "consent withdrawn"; }
};

// Wraps a failure as {"error": "..."} for the model to read as a tool result. Going through the
// encoder keeps quotes and line breaks in the message from breaking the JSON.
QString jsonErrorText(const QString &message)
{
    return JSON(JSONObject{{QStringLiteral("error"), JSON(message)}}).encodedString();
}

// Lenient reading for titles: blank or unreadable arguments give an empty object, so a malformed
// call can still be shown by name. The trimmed copy serves the blank test alone; the parser gets
// the original text.
JSONObject describeArguments(const QString &argsText)
{
    const QString trimmed = [&] {
        QString t = argsText;
        while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
            t.remove(0, 1);
        while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t'))
            t.chop(1);
        return t;
    }();
    if (trimmed.isEmpty())
        return {};
    return extractJSONObject(argsText).value_or(JSONObject());
}

// The wording comes from the tool at the moment of the call, so a caller that needs a fixed
// language must set it beforehand, as handleToolCalls does.
QString describeOrTitle(const Tool &tool, const JSONObject &args)
{
    const QString described = tool.describe(args);
    return described.isEmpty() ? tool.title() : described;
}

// Given to the system prompt builder as the question at hand. The text is empty when the window
// holds no user message.
QString latestUserText(const QList<StoredMessage> &messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->is(MessageRole::user))
            return it->content;
    }
    return QString();
}

// Builds the row without storing it. Callers that later update the row must take over the id the
// store gives it.
StoredMessage newMessage(qint64 conversationId, MessageRole role, const QString &content)
{
    StoredMessage m;
    m.conversationId = conversationId;
    m.setKind(role);
    m.content = content;
    m.createdAt = QDateTime::currentDateTime();
    return m;
}

// Text goes to the partial reply and out as a delta; the done event carries the whole message.
void relayStreamEvent(const StreamEvent &event, Partial &partial, const Turn &turn, std::optional<ChatMessage> &final)
{
    switch (event.kind) {
    case StreamEvent::Kind::text:
        partial.text += event.fragment;
        turn.yield(AgentEvent::delta(event.fragment));
        break;
    case StreamEvent::Kind::reasoning:
        // The reasoning text itself is not passed on, just the fact that the model is thinking;
        // the finished message may carry the reasoning.
        turn.yield(AgentEvent::thinking());
        break;
    case StreamEvent::Kind::done:
        final = event.message;
        break;
    }
    // Called after the text has been appended, so the draft sees the new text. Reasoning and done
    // events count as signs of life too, which restarts the stall timer.
    if (partial.heard)
        partial.heard();
}

// Tells the user once per quiet spell of `seconds` that the service says nothing; any event
// of the stream starts the spell again.
class StallWatch
{
public:
    StallWatch(int seconds, const Turn &turn) : m_seconds(seconds)
    {
        // Zero or less turns the watch off: the timer is never started, and heard checks the same
        // condition so as not to start it later.
        if (m_seconds <= 0)
            return;
        m_timer.setInterval(m_seconds * 1000);
        // The timer repeats: with 30 seconds set and 95 seconds of silence, events go out at about
        // 30, 60 and 90. The timer is also the context object, so the connection holding this goes
        // away with the watch.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, turn] {
            if (!turn.cancelled())
                turn.yield(AgentEvent::stalled(m_seconds));
        });
        m_timer.start();
    }
    void heard()
    {
        // Starting a running QTimer begins its interval afresh.
        if (m_seconds > 0)
            m_timer.start();
    }

private:
    int m_seconds;
    QTimer m_timer;
};

} // namespace

// ---- event stream ----

AgentEventStream::AgentEventStream(std::shared_ptr<detail::AgentEventChannel> channel, CancelToken cancel)
    : m_channel(std::move(channel)), m_cancel(std::move(cancel))
{
}

// Dropping the stream stops its turn. A moved-from stream has a null channel and must not cancel,
// since the turn now belongs to the stream it was moved into.
AgentEventStream::~AgentEventStream()
{
    if (m_channel)
        m_cancel.cancel();
}

void AgentEventStream::cancel()
{
    m_cancel.cancel();
}

QCoro::Task<std::optional<AgentEvent>> AgentEventStream::next()
{
    return detail::AgentEventChannel::next(m_channel);
}

// ---- wire helpers ----

QString encodeToolCalls(const QList<ToolCall> &calls)
{
    nlohmann::json array = nlohmann::json::array();
    for (const ToolCall &call : calls)
        array.push_back(call.toJson());
    return QString::fromStdString(array.dump());
}

std::optional<QList<ToolCall>> decodeToolCalls(const QString &json)
{
    // With exceptions switched off a syntax error comes back as a discarded value, so damaged
    // stored text ends in nullopt here and not in a throw.
    const auto parsed = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    QList<ToolCall> calls;
    for (const auto &item : parsed) {
        // One unreadable call voids the whole list. modelMessage then sends the reply without
        // calls, and pairToolResults leaves out their results.
        auto call = ToolCall::fromJson(item);
        if (!call)
            return std::nullopt;
        calls << *call;
    }
    return calls;
}

// ---- runner ----

AgentRunner::AgentRunner(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    // Filled in once here, so log can call it without a test.
    if (!m_deps.log) {
        m_deps.log = [](const QString &line) {
            QTextStream(stdout) << "[Ondrava] " << line << Qt::endl;
        };
    }
}

void AgentRunner::log(const QString &line) const
{
    m_deps.log(line);
}

QList<ToolSpec> AgentRunner::toolSpecs() const
{
    // Without a registry the model is offered no tools.
    return m_deps.registry ? m_deps.registry->specs() : QList<ToolSpec>();
}

// A zero timer lets waiting events, such as painting, run before the turn goes on. False means the
// runner was destroyed meanwhile, and the caller must return without touching a member.
QCoro::Task<bool> AgentRunner::yieldToEventLoop()
{
    const QPointer<AgentRunner> self(this);
    auto turnOfTheLoop = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turnOfTheLoop;
    co_return !self.isNull();
}

// m_current has to be replaced before runTurn is called: a QCoro task starts running at once, and
// a turn requested from inside it must queue behind this one. For the same reason events may
// already have been sent when the caller gets the stream.
AgentEventStream AgentRunner::run(Body body)
{
    Turn turn{std::make_shared<detail::AgentEventChannel>(), CancelToken()};
    auto previous = m_current;
    auto handle = std::make_shared<detail::TurnHandle>();
    m_current = handle;
    runTurn(previous, handle, turn, std::move(body));
    return AgentEventStream(turn.events, turn.cancel);
}

QCoro::Task<> AgentRunner::runTurn(std::shared_ptr<detail::TurnHandle> previous, std::shared_ptr<detail::TurnHandle> handle,
                                   Turn turn, Body body)
{
    QPointer<AgentRunner> self(this);
    // A finished handle will not emit again, so waiting on it would block the queue for good. The
    // shared pointer held by this coroutine keeps the handle alive during the wait.
    if (previous && !previous->done)
        co_await qCoro(previous.get(), &detail::TurnHandle::finished);
    // A turn still queued when its runner goes never starts.
    if (self && !turn.cancelled()) {
        try {
            co_await body(turn);
        } catch (const std::exception &e) {
            // An exception stops here so that the closing steps below still run; otherwise the
            // reader would wait for more events and the next turn would stay queued.
            if (self)
                log(QStringLiteral("turn ended by %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // Done even for a turn that did not start, so its reader comes to an end. The done flag is set
    // before the signal: a turn that begins during the emit must see this one as over and not wait
    // for a signal already sent.
    turn.events->close();
    handle->done = true;
    emit handle->finished();
}

AgentEventStream AgentRunner::send(qint64 conversationId, const QString &text, const QStringList &images)
{
    // Text and images are captured by value because the body may start long after the caller has
    // returned.
    return run([this, conversationId, text, images](Turn turn) { return sendBody(conversationId, text, images, turn); });
}

AgentEventStream AgentRunner::resume(qint64 conversationId, qint64 messageId, bool approve)
{
    return run([this, conversationId, messageId, approve](Turn turn) {
        return resumeBody(conversationId, messageId, approve, turn);
    });
}

AgentEventStream AgentRunner::retryTurn(qint64 conversationId)
{
    return run([this, conversationId](Turn turn) { return retry(conversationId, turn); });
}

QCoro::Task<> AgentRunner::sendBody(qint64 conversationId, QString text, QStringList images, Turn turn)
{
    DataStore &store = *m_deps.store;
    // Reading every message of a long conversation is costly: only what is needed is read.
    for (StoredMessage m : MessageWindow::pendingCalls(store, conversationId)) {
        // A new message takes the place of a decision on earlier requests. Giving them a result
        // closes the calls, so resumeBody will refuse to run them later.
        m.setStatus(ToolStatus::rejected);
        m.content = kPendingCancelledText;
        store.conversations().update(m);
    }
    // Reasoning kept for the requests just rejected belongs to the previous question.
    forgetReasoning(conversationId);

    StoredMessage user = newMessage(conversationId, MessageRole::user, text);
    // Images beyond the limit are dropped, keeping the first ones.
    setMessageImages(user, images.mid(0, kMaxMessageImages));
    // A message that is not stored is not sent either: the user gets it back with the reason.
    if (!store.conversations().append(user)) {
        turn.yield(AgentEvent::unsent(store.conversations().lastError()));
        co_return;
    }
    turn.yield(AgentEvent::saved());
    // The window shows the stored message before the round reads the conversation back.
    QCoro::Task<bool> yielded = yieldToEventLoop();
    if (!co_await yielded)
        co_return;
    co_await drive(conversationId, turn);
}

QCoro::Task<> AgentRunner::retry(qint64 conversationId, Turn turn)
{
    DataStore &store = *m_deps.store;
    // Two rows are enough: the failure and the reply it cut short. If the last row is no failure,
    // nothing is removed and the conversation is simply driven again.
    const QList<StoredMessage> messages = MessageWindow::latest(store, conversationId, 2);
    if (!messages.isEmpty() && messages.last().error) {
        // The kind decides two things below: whether a stopped reply goes too, and whether the
        // model gets the note about fewer calls.
        const std::optional<MessageErrorKind> failure = messages.last().failureKind();
        store.conversations().remove(messages.last().id);
        if (messages.size() >= 2) {
            // What the failed reply had said goes with it; so does a reply the user stopped
            // because the service had stopped answering.
            const StoredMessage &before = messages.at(messages.size() - 2);
            const ReplyEnding ending = before.replyEnding();
            const bool cutShort = ending == ReplyEnding::interrupted
                || (ending == ReplyEnding::stopped && failure == MessageErrorKind::stoppedUnanswered);
            // Complete replies and replies with tool calls stay. For example, with a question, the
            // interrupted text "Paris is" and a timeout, both later rows go and the question is
            // answered afresh.
            if (before.is(MessageRole::assistant) && !before.error && !before.toolCallsJSON && cutShort)
                store.conversations().remove(before.id);
        }
        if (failure == MessageErrorKind::tooManyActions) {
            // The note joins the system prompt for this drive and is not stored, so later turns do
            // not repeat it.
            co_await drive(conversationId, turn, kFewerActionsNote);
            co_return;
        }
    }
    co_await drive(conversationId, turn);
}

QCoro::Task<> AgentRunner::drive(qint64 conversationId, Turn turn, QString note)
{
    const QPointer<AgentRunner> self(this);
    // Taken before the first request, so that loop can tell from a changed number that the program
    // was in the background while it waited.
    const int epoch = m_deps.backgroundEpoch ? m_deps.backgroundEpoch() : 0;
    try {
        co_await loop(conversationId, turn, epoch, note);
    } catch (...) {
        // The images are released here because an exception skips the end of this function.
        // Rethrowing leaves the logging and closing to runTurn.
        if (self)
            m_imageCache.clear();
        throw;
    }
    if (!self)
        co_return;
    // Reasoning is kept while a request awaits approval, because resumeBody continues the same
    // exchange and the model needs it back. Testing the map first spares a store read in
    // conversations without any.
    if (m_reasoningConversation.values().contains(conversationId)
        && MessageWindow::pendingCalls(*m_deps.store, conversationId).isEmpty())
        forgetReasoning(conversationId);
    // Images live for one drive: its rounds share them, and they do not pile up across turns.
    m_imageCache.clear();
}

void AgentRunner::forgetReasoning(qint64 conversationId)
{
    // The two maps share message ids as keys and must lose an entry together; erase returns the
    // next iterator, so the loop advances by hand in the other branch alone.
    for (auto it = m_reasoningConversation.begin(); it != m_reasoningConversation.end();) {
        if (it.value() == conversationId) {
            m_reasoning.remove(it.key());
            it = m_reasoningConversation.erase(it);
        } else {
            ++it;
        }
    }
}

// Keeps the failure as the newest row before announcing it, which is the position retry looks at.
// The stored wording and the wording shown may differ: shownText, when given, replaces the text
// made for the current language. It does not end the turn, so callers return afterwards.
void AgentRunner::failTurn(qint64 conversationId, MessageErrorKind kind, const QString &failureText, Turn turn,
                           const QString &shownText)
{
    StoredMessage record = newMessage(conversationId, MessageRole::assistant, QString());
    record.setFailure(kind, failureText);
    m_deps.store->conversations().keep(record);
    turn.yield(AgentEvent::error(shownText.isEmpty() ? replyErrorText(kind, failureText, currentLanguage())
                                                     : shownText));
}

// A turn whose runner went while it waited (its container torn down mid-reply) touches nothing
// of the runner or its store after that wait: the draft it leaves is recovered at the next start.
QCoro::Task<> AgentRunner::loop(qint64 conversationId, Turn turn, int epoch, QString note)
{
    const QPointer<AgentRunner> self(this);
    DataStore &store = *m_deps.store;
    if (turn.cancelled())
        co_return;
    turn.yield(AgentEvent::thinking());
    // Local to this call, so approving a tool request starts the count from zero in a new drive.
    int round = 0;
    for (;;) {
        // Read again in each round: this is how the tool results stored by the previous round
        // reach the model.
        const QList<StoredMessage> stored = MessageWindow::forRound(store, conversationId, kHistoryWindow);
        // Reading the window and starting the prompt are each a few milliseconds of SQLite:
        // one after the other they held the window past a frame.
        QCoro::Task<bool> yielded = yieldToEventLoop();
        // A Stop during the yield is not worth the prompt's SQLite and memory read.
        if (!co_await yielded || turn.cancelled())
            co_return;
        const QString prompt = co_await m_deps.systemPrompt(conversationId, latestUserText(stored));
        if (!self || turn.cancelled())
            co_return;
        // Consent can be withdrawn while a turn waits for approval or between rounds.
        if (m_deps.consentGiven && !m_deps.consentGiven()) {
            failTurn(conversationId, MessageErrorKind::noConsent, kNoConsentText, turn);
            co_return;
        }
        // The note is added in every round of the drive, not just the first, as a later round
        // could ask for too many calls as well.
        QList<ChatMessage> request{ChatMessage::system(note.isEmpty() ? prompt : prompt + QStringLiteral("\n\n") + note)};
        // May wait for images to load, hence the test of the runner that follows.
        request << co_await historyMessages(stored);
        if (!self)
            co_return;

        // Order matters for these locals: the draft works on partial.text, and the callback below
        // refers to both the draft and the watch. They are destroyed in reverse, so partial
        // outlives its draft.
        Partial partial;
        ReplyDraft draft(store.conversations(), conversationId, partial.text);
        std::optional<StallWatch> stall;
        // Without a setting the value is zero, which disables the watch. It is built in place
        // because it contains a QTimer, which cannot be copied or moved.
        stall.emplace(m_deps.stallSeconds ? m_deps.stallSeconds() : 0, turn);
        partial.heard = [&draft, &stall] {
            draft.changed();
            stall->heard();
        };
        ChatMessage reply;
        // Array content marks a message that carries pictures. Such a request goes to the vision
        // client if there is one, otherwise to the ordinary client.
        const bool carriesImages = std::any_of(request.begin(), request.end(),
                                               [](const ChatMessage &m) { return m.hasArrayContent(); });
        try {
            if (carriesImages) {
                LLMClient &client = m_deps.visionLLM ? *m_deps.visionLLM : *m_deps.llm;
                reply = co_await imageStream(request, client, partial, turn);
                if (!turn.cancelled() && m_deps.onVisionResult)
                    m_deps.onVisionResult(true);
            } else {
                reply = co_await plainStream(request, partial, turn);
            }
        } catch (const CancelledError &) {
            // Stopping is no failure: no failure row is written and no error event is sent.
            co_return;
        } catch (const ConsentWithdrawn &) {
            if (!self)
                co_return;
            failTurn(conversationId, MessageErrorKind::noConsent, kNoConsentText, turn);
            co_return;
        } catch (const LLMError &e) {
            if (!self || turn.cancelled())
                co_return;
            // Reports that the model cannot read pictures; other errors say nothing about that and
            // are not reported.
            if (e.kind == LLMError::Kind::unsupportedImage && m_deps.onVisionResult)
                m_deps.onVisionResult(false);
            // The partial reply must be stored before the failure row, because retry expects the
            // failure last and the cut-off reply just before it.
            saveInterrupted(draft, partial);
            const bool slept = m_deps.backgroundEpoch && m_deps.backgroundEpoch() != epoch;
            const bool network = e.kind == LLMError::Kind::network;
            // Sleep is tested before the timeout, since a request that slept may well time out
            // too. If the epoch was 3 at the start and is now 4, a network error counts as a
            // background interruption; errors of another kind keep their own message.
            if (network && slept)
                failTurn(conversationId, MessageErrorKind::backgroundInterrupted, kBackgroundInterruptedText, turn);
            else if (network && e.timedOut)
                failTurn(conversationId, MessageErrorKind::timedOut, kTimedOutText, turn);
            else
                failTurn(conversationId, messageErrorKind(e), e.localizedMessage(QStringLiteral("zh")), turn,
                         e.localizedMessage(currentLanguage()));
            co_return;
        } catch (const std::exception &e) {
            if (!self || turn.cancelled())
                co_return;
            saveInterrupted(draft, partial);
            // Last resort for failures that are not LLMError. What had arrived of the reply is
            // kept in the same way.
            failTurn(conversationId, MessageErrorKind::failure, kFailurePrefix + QString::fromUtf8(e.what()), turn);
            co_return;
        }

        // The tools that follow may take their time: that is not the service going quiet.
        partial.heard = nullptr;
        // The callback is cleared first because it dereferences the watch, which is destroyed
        // here.
        stall.reset();
        if (!self || turn.cancelled())
            co_return;
        const QList<ToolCall> calls = reply.toolCalls.value_or(QList<ToolCall>());
        // The stored text comes from the final message, not from the pieces gathered while
        // streaming.
        StoredMessage answer = newMessage(conversationId, MessageRole::assistant, reply.text());
        if (!calls.isEmpty())
            answer.toolCallsJSON = encodeToolCalls(calls);
        // Unsaved, the reply stays on screen and pending for the next save that succeeds.
        const std::optional<ConversationCore::Kept> kept = draft.finish(answer);
        // Kept for replies with calls, since those are the ones sent back while the same question
        // is still being worked on. The stored id is the key under which modelMessage looks it up.
        if (kept && !calls.isEmpty() && reply.reasoning && !reply.reasoning->isEmpty()) {
            m_reasoning.insert(kept->id, *reply.reasoning);
            m_reasoningConversation.insert(kept->id, conversationId);
        }
        turn.yield(AgentEvent::committed());
        if (calls.isEmpty()) {
            turn.yield(AgentEvent::finished());
            // Listeners get the row as stored, or an empty message if the draft has none to give.
            // The signal follows the finished event.
            emit turnFinished(conversationId, draft.finished().value_or(StoredMessage()));
            co_return;
        }
        // Nothing may act for the user on a reply the store does not hold: its results would
        // answer a call that no stored reply makes.
        if (!kept || !kept->saved) {
            failTurn(conversationId, MessageErrorKind::notStored, kNotStoredPrefix + store.conversations().lastError(),
                     turn);
            co_return;
        }

        // Three outcomes: nullopt ends the turn at once, because the runner is gone or a call
        // could not be stored; ids mean the turn must wait for the user; an empty list lets the
        // next round begin.
        const std::optional<QList<qint64>> pending = co_await handleToolCalls(conversationId, calls, turn);
        if (!self || !pending)
            co_return;
        if (!pending->isEmpty()) {
            // The turn ends here and does not block the queue while the user decides. resumeBody
            // picks the conversation up again in a turn of its own.
            turn.yield(AgentEvent::awaitingApproval(*pending));
            co_return;
        }
        if (turn.cancelled())
            co_return;
        // Incremented after the tools have run: seven completed rounds lead to another request,
        // the eighth stops here with its results already stored.
        if (++round >= kMaxRounds) {
            StoredMessage limit = newMessage(conversationId, MessageRole::assistant, kRoundLimitText);
            const auto limitKept = store.conversations().keep(limit);
            // Zero stands for a message the store did not keep, so listeners can tell it from a
            // stored one.
            limit.id = limitKept ? limitKept->id : 0;
            turn.yield(AgentEvent::finished());
            emit turnFinished(conversationId, limit);
            co_return;
        }
        turn.yield(AgentEvent::thinking());
    }
}

QCoro::Task<ChatMessage> AgentRunner::plainStream(const QList<ChatMessage> &messages, Partial &partial, Turn turn)
{
    // The stream is declared before the guard and therefore destroyed after it. The cancel
    // callback is tied to the guard, so it cannot reach a stream that no longer exists.
    LLMStream stream = m_deps.llm->stream(messages, toolSpecs());
    // Stop stops the network request at once, not at the next event.
    QObject guard;
    turn.cancel.onCancel(&guard, [&stream] { stream.cancel(); });
    std::optional<ChatMessage> final;
    while (auto event = co_await stream.next())
        relayStreamEvent(*event, partial, turn, final);
    // A stream that closes without a done event gives an empty reply.
    co_return final.value_or(ChatMessage::assistant(QString()));
}

namespace {

LLMError firstByteTimeout()
{
    // Marked as a network error with timedOut set, so that loop records it as a timeout.
    LLMError e(LLMError::Kind::network, QStringLiteral("first-byte timeout after partial text"));
    e.timedOut = true;
    return e;
}

} // namespace

// Streams a request with pictures and, if the stream fails before any text came, asks once more
// with complete(). Text already shown rules that out, because a second answer would be appended to
// the first.
QCoro::Task<ChatMessage> AgentRunner::imageStream(const QList<ChatMessage> &messages, LLMClient &client, Partial &partial,
                                                  Turn turn)
{
    const QPointer<AgentRunner> self(this);
    // Set by the first event of whatever kind, reasoning included; from then on the deadline no
    // longer applies.
    bool first = false;
    bool timedOut = false;
    LLMStream stream = client.stream(messages, toolSpecs());
    QObject guard;
    turn.cancel.onCancel(&guard, [&stream] { stream.cancel(); });

    // A wall-clock deadline, checked on every tick, so that time asleep counts too.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + qint64(m_deps.firstByteTimeout * 1000);
    QTimer watchdog;
    // Ticks once a second at most and faster for short limits: a limit of 0.5 seconds ticks every
    // 500 ms, one of 30 seconds every 1000 ms and so may be noticed up to about a second late. The
    // lower bound avoids a zero interval.
    watchdog.setInterval(std::clamp<int>(int(m_deps.firstByteTimeout * 1000), 1, 1000));
    QObject::connect(&watchdog, &QTimer::timeout, &guard, [&] {
        if (!first && QDateTime::currentMSecsSinceEpoch() >= deadline) {
            watchdog.stop();
            // Set before cancelling, because it is what later tells this cancellation from the
            // user's Stop.
            timedOut = true;
            stream.cancel();
        }
    });
    watchdog.start();

    const QString noFirstByte = QStringLiteral("image stream: no first byte in %1s, fallback to complete()")
                                    .arg(qint64(m_deps.firstByteTimeout));
    bool fallback = false;
    std::optional<ChatMessage> final;
    try {
        while (auto event = co_await stream.next()) {
            first = true;
            relayStreamEvent(*event, partial, turn, final);
        }
        // A cancelled stream may end quietly, as here, or by throwing CancelledError; both ways
        // lead to the same fallback.
        watchdog.stop();
        if (!timedOut || !self)
            co_return final.value_or(ChatMessage::assistant(QString()));
        if (!partial.text.isEmpty())
            throw firstByteTimeout();
        log(noFirstByte);
        fallback = true;
    } catch (const LLMError &e) {
        watchdog.stop();
        // Other kinds of error, such as a refused picture, would meet the same answer again, so
        // just a network failure without text is tried a second time. A lost runner or a stopped
        // turn passes the error on as well.
        if (!self || e.kind != LLMError::Kind::network || !partial.text.isEmpty() || turn.cancelled())
            throw;
        log(QStringLiteral("image stream failed before content (%1), fallback to complete()").arg(e.message));
        fallback = true;
    } catch (const CancelledError &) {
        watchdog.stop();
        // Without the timeout flag this is the user's Stop and must reach loop as such.
        if (!self || !timedOut)
            throw;
        if (!partial.text.isEmpty())
            throw firstByteTimeout();
        log(noFirstByte);
        fallback = true;
    }
    Q_UNUSED(fallback);
    // The paths that get this far have found the runner alive, so its members may be used. A Stop
    // pressed in the meantime throws here, before the second request is sent.
    turn.cancel.throwIfCancelled();
    // The fallback is a request of its own: the consent may have gone while the stream waited.
    if (m_deps.consentGiven && !m_deps.consentGiven())
        throw ConsentWithdrawn();
    // The token lets Stop end this request too. Nothing of the runner is used after this wait,
    // which is why no test follows.
    ChatMessage message = co_await client.complete(messages, toolSpecs(), turn.cancel);
    const QString text = message.text();
    if (!text.isEmpty()) {
        // The whole answer arrives as a single delta, so the view and the draft treat it like
        // streamed text.
        partial.text += text;
        turn.yield(AgentEvent::delta(text));
    }
    if (partial.heard)
        partial.heard();
    co_return message;
}

void AgentRunner::saveInterrupted(ReplyDraft &draft, const Partial &partial)
{
    // Text of nothing but blanks is passed as empty, so that it does not count as a partial reply.
    draft.keepAs(partial.text.trimmed().isEmpty() ? QString() : partial.text, ReplyEnding::interrupted);
}

// Goes through the calls in order, one at a time, and records an outcome for each according to its
// policy. Calls that need approval are collected while the others still run, so the list returned
// may hold ids although some tools have already acted.
QCoro::Task<std::optional<QList<qint64>>> AgentRunner::handleToolCalls(qint64 conversationId, QList<ToolCall> calls,
                                                                         Turn turn)
{
    const QPointer<AgentRunner> self(this);
    DataStore &store = *m_deps.store;
    QList<qint64> pending;
    for (const ToolCall &call : calls) {
        StoredMessage message = newMessage(conversationId, MessageRole::tool, QString());
        // The call id ties this row to the reply that made the call; pairToolResults matches on
        // it.
        message.toolCallId = call.id;
        message.toolName = call.function.name;
        message.toolArgs = call.function.arguments;

        // After Stop or a new message nothing more may act for the user.
        if (turn.cancelled()) {
            // Stop may come while an earlier call runs: with three calls and a Stop during the
            // first, the second and third are recorded as rejected and do not run.
            message.setStatus(ToolStatus::rejected);
            message.toolTitle = call.function.name;
            message.content = kToolInterruptedText;
            store.conversations().keep(message);
            continue;
        }

        const Tool *tool = m_deps.registry ? m_deps.registry->byName(call.function.name) : nullptr;
        if (!tool) {
            message.setStatus(ToolStatus::failed);
            message.toolTitle = call.function.name;
            // The unknown name goes back to the model as a result, so the turn goes on and the
            // model can choose another tool.
            message.content = jsonErrorText(QStringLiteral("未知工具 ") + call.function.name);
            store.conversations().keep(message);
            continue;
        }
        const JSONObject args = describeArguments(call.function.arguments);
        {
            // The stored title is in Chinese whatever language is in use; shownToolTitle makes the
            // displayed one afresh. The inner block ends the override before the activity text is
            // made.
            LanguageOverride chinese(QStringLiteral("zh"));
            message.toolTitle = describeOrTitle(*tool, args);
        }
        // Without a policy function a tool is refused, not run.
        const Policy policy = m_deps.policyOf ? m_deps.policyOf(tool->name) : Policy::Deny;
        if (policy == Policy::Ask) {
            message.setStatus(ToolStatus::pending);
            // Only a stored request can be approved later.
            if (const auto kept = store.conversations().keep(message))
                pending << kept->id;
        } else if (policy == Policy::Deny) {
            message.setStatus(ToolStatus::denied);
            message.content = kDeniedText;
            store.conversations().keep(message);
            // Refused calls are logged as well, so the action log also shows what was attempted.
            store.logAction({tool->name, describeOrTitle(*tool, args), call.function.arguments, kDeniedText,
                             QStringLiteral("denied"), conversationId});
        } else {
            // The call is written down before it runs: cut off by the program ending, it is
            // found at the next start with what it was about to do.
            message.setStatus(ToolStatus::automatic);
            // The draft flag is what recoverCutOffTurns searches for at the next start.
            message.draft = true;
            const std::optional<ConversationCore::Kept> started = store.conversations().keep(message);
            if (!started) {
                failTurn(conversationId, MessageErrorKind::notStored,
                         kNotStoredPrefix + store.conversations().lastError(), turn);
                // A call that could not be written down is not run, and the remaining calls are
                // left alone.
                co_return std::nullopt;
            }
            // The row needs its stored id, or the update after the run would not find it.
            message.id = started->id;
            turn.yield(AgentEvent::toolStarted(tool->name, activityTitle(*tool, args)));
            const ToolOutcome outcome = co_await execute(*tool, call.function.arguments, conversationId, ToolStatus::automatic);
            // The row stays a draft in the store and is settled at the next start.
            if (!self)
                co_return std::nullopt;
            message.setStatus(outcome.status);
            message.content = outcome.result;
            if (outcome.card)
                message.cardJSON = chatCardJSONText(*outcome.card);
            // Cleared together with the result in one update, so the row is not stored as settled
            // while still lacking its outcome.
            message.draft = false;
            store.conversations().update(message);
            turn.yield(AgentEvent::toolRan(tool->name, storedValue(outcome.status)));
        }
    }
    co_return pending;
}

// Carries out the user's decision on one stored request, then continues the conversation once no
// other request is open. A refusal continues it too, with the refusal as the result the model
// reads.
QCoro::Task<> AgentRunner::resumeBody(qint64 conversationId, qint64 messageId, bool approve, Turn turn)
{
    const QPointer<AgentRunner> self(this);
    DataStore &store = *m_deps.store;
    std::optional<StoredMessage> found = store.message(messageId);
    // The decision may have waited behind another turn. If the request was answered twice, or a
    // new message rejected it meanwhile, it is no longer pending and nothing happens.
    if (!found || !found->hasStatus(ToolStatus::pending))
        co_return;
    StoredMessage message = *found;
    const QString name = message.toolName.value_or(QString());
    const Tool *tool = m_deps.registry ? m_deps.registry->byName(name) : nullptr;
    if (!approve) {
        message.setStatus(ToolStatus::rejected);
        message.content = kRefusedText;
        store.conversations().update(message);
        // If the tool is no longer registered, the title stored with the request serves for the
        // log.
        const QString title = tool ? describeOrTitle(*tool, parseArguments(message.toolArgs.value_or(QString())))
                                   : message.toolTitle.value_or(QString());
        store.logAction({name, title, message.toolArgs.value_or(QStringLiteral("{}")), kRefusedText,
                         QStringLiteral("rejected"), conversationId});
    } else if (!tool) {
        // The tool existed when it was asked for but is not registered now; the model gets this as
        // a failed result.
        message.setStatus(ToolStatus::failed);
        message.content = jsonErrorText(QStringLiteral("未知工具"));
        store.conversations().update(message);
        turn.yield(AgentEvent::toolRan(name, storedValue(ToolStatus::failed)));
    } else {
        const QString argsText = message.toolArgs.value_or(QStringLiteral("{}"));
        // Approved and running: no longer a request to decide, should the program end meanwhile.
        message.setStatus(ToolStatus::approved);
        // Status and flag are stored before the tool starts, so a second approval of the same row
        // finds nothing pending.
        message.draft = true;
        store.conversations().update(message);
        turn.yield(AgentEvent::toolStarted(tool->name, activityTitle(*tool, parseArguments(argsText))));
        const ToolOutcome outcome = co_await execute(*tool, argsText, conversationId, ToolStatus::approved);
        if (!self)
            co_return;
        message.setStatus(outcome.status);
        message.content = outcome.result;
        message.cardJSON = outcome.card ? std::optional<QString>(chatCardJSONText(*outcome.card)) : std::nullopt;
        message.draft = false;
        store.conversations().update(message);
        turn.yield(AgentEvent::toolRan(name, storedValue(outcome.status)));
    }

    QList<qint64> stillPending;
    // The model must have results for the whole reply before it is asked again. With three
    // requests and one decided, the event names the other two and the turn ends.
    for (const StoredMessage &m : MessageWindow::pendingCalls(store, conversationId))
        stillPending << m.id;
    if (!stillPending.isEmpty()) {
        turn.yield(AgentEvent::awaitingApproval(stillPending));
        co_return;
    }
    co_await drive(conversationId, turn);
}

// Settles rows left as drafts when the program ended in mid-turn. It has to run before turns are
// started, because the rows of a running turn carry the same flag and would be taken for cut-off
// ones.
void AgentRunner::recoverCutOffTurns()
{
    ConversationCore &core = m_deps.store->conversations();
    QList<qint64> cutOff;
    for (StoredMessage row : core.drafts()) {
        if (row.is(MessageRole::tool)) {
            // A result the model reads, and a kind the chat shows; no failure of the turn itself.
            row.setStatus(ToolStatus::failed);
            row.errorKind = storedValue(MessageErrorKind::cutOff);
            row.content = kToolCutOffText;
        } else if (row.content.trimmed().isEmpty()) {
            // Nothing of the reply had come: the failure after it is all there is to show.
            core.remove(row.id);
            if (!cutOff.contains(row.conversationId))
                cutOff << row.conversationId;
            continue;
        } else {
            // The ending lets retry remove this partial reply together with the failure below.
            row.setEnding(ReplyEnding::interrupted);
        }
        row.draft = false;
        core.update(row);
        if (!cutOff.contains(row.conversationId))
            cutOff << row.conversationId;
    }
    // The failure after the cut-off rows is what offers to retry, as after any failed turn.
    for (const qint64 conversationId : cutOff) {
        // One failure for each conversation, however many drafts it had: two drafts in
        // conversation 7 and one in 9 give two failure rows.
        StoredMessage failure = newMessage(conversationId, MessageRole::assistant, QString());
        failure.setFailure(MessageErrorKind::cutOff, kCutOffText);
        core.keep(failure);
    }
}

// Made afresh from the stored arguments, so the title follows the present language. If the tool or
// its name is missing, the title stored with the row is used.
QString AgentRunner::shownToolTitle(const StoredMessage &row) const
{
    const Tool *tool = m_deps.registry && row.toolName ? m_deps.registry->byName(*row.toolName) : nullptr;
    if (!tool)
        return row.toolTitle.value_or(QString());
    return describeOrTitle(*tool, describeArguments(row.toolArgs.value_or(QString())));
}

QString AgentRunner::activityTitle(const Tool &tool, const JSONObject &args) const
{
    if (tool.name == u"web_search") {
        // A search without a readable query falls through to the general wording.
        if (auto query = argString(args, QStringLiteral("query")))
            return localizedText(QStringLiteral("正在联网搜索：%1")).arg(*query);
    }
    return describeOrTitle(tool, args) + QStringLiteral("…");
}

// Runs the tool and turns its exceptions into a failed outcome, so the caller can store a result
// and the model can react to it. The status passed in is the one recorded on success: automatic or
// approved.
QCoro::Task<ToolOutcome> AgentRunner::execute(const Tool &tool, QString argsText, qint64 conversationId, ToolStatus status)
{
    const QPointer<AgentRunner> self(this);
    const JSONObject args = parseArguments(argsText);
    ToolContext context;
    context.conversationId = conversationId;
    // The tool may leave a card here for the chat to show; it is read back once the tool has
    // returned.
    context.sink = std::make_shared<CardSink>();
    ToolOutcome outcome;
    try {
        outcome.result = co_await tool.run(args, context);
        // A tool can return text and still report its work as unfinished. That counts as failed,
        // though its text and card are kept.
        outcome.status = context.report->unfinished ? ToolStatus::failed : status;
        outcome.card = context.sink->card;
    } catch (const ToolError &e) {
        outcome.status = ToolStatus::failed;
        outcome.result = jsonErrorText(e.message());
    } catch (const LLMError &e) {
        outcome.status = ToolStatus::failed;
        outcome.result = jsonErrorText(e.errorDescription());
    } catch (const std::exception &e) {
        outcome.status = ToolStatus::failed;
        outcome.result = jsonErrorText(QString::fromUtf8(e.what()));
    }
    // The outcome is returned without a log entry, as the store is reached through the runner;
    // both callers make the same test before using it.
    if (!self)
        co_return outcome;
    m_deps.store->logAction({tool.name, describeOrTitle(tool, args), argsText, outcome.result.left(kAuditResultLength),
                               storedValue(outcome.status), conversationId});
    co_return outcome;
}

// ---- history ----

QCoro::Task<QList<ChatMessage>> AgentRunner::historyMessages(const QList<StoredMessage> &stored)
{
    // Only the window is copied: a long conversation has thousands of stored messages.
    QList<const StoredMessage *> kept;
    // Collects up to 41 messages, one more than the window: the extra one shows that older
    // messages exist and the start must be chosen.
    for (auto it = stored.crbegin(); it != stored.crend() && kept.size() <= kHistoryWindow; ++it) {
        // Failures are meant for the user, not the model. An undecided request has no result yet;
        // pairToolResults fills the gap it leaves.
        if (!it->error && !it->hasStatus(ToolStatus::pending))
            kept.prepend(&*it);
    }
    QList<StoredMessage> window;
    qsizetype start = 0;
    // A trimmed history must not open in the middle of an exchange, with a tool result whose call
    // was cut away. With 41 kept the search starts at index 1; if indexes 1 and 2 are tool and
    // assistant messages and 3 is the user's, 38 messages are sent. If none of these kinds is
    // found, the window is empty.
    if (kept.size() > kHistoryWindow) {
        start = kept.size();
        for (qsizetype i = kept.size() - kHistoryWindow; i < kept.size(); ++i) {
            const MessageRole role = kept.at(i)->kind();
            if (role == MessageRole::user || role == MessageRole::event || role == MessageRole::intent) {
                start = i;
                break;
            }
        }
    }
    window.reserve(kept.size() - start);
    for (qsizetype i = start; i < kept.size(); ++i)
        window << *kept.at(i);

    int lastUser = -1;
    int exchangeStart = 0;
    for (int i = 0; i < window.size(); ++i) {
        const StoredMessage &m = window.at(i);
        if (m.is(MessageRole::user))
            lastUser = i;
        // A reply with text and no calls closes an exchange. Pictures before it have been answered
        // and are not sent again: with a pictured question, its answer and a new question, the
        // start is 2 and the picture at 0 is passed over.
        if (m.is(MessageRole::assistant) && !m.toolCallsJSON && !m.content.isEmpty())
            exchangeStart = i + 1;
    }
    int visionTarget = -1;
    // Searches backwards, so if several unanswered messages have pictures, just the newest one's
    // are sent.
    for (int i = window.size() - 1; i >= exchangeStart; --i) {
        if (window.at(i).is(MessageRole::user) && !messageImages(window.at(i)).isEmpty()) {
            visionTarget = i;
            break;
        }
    }
    QStringList visionImages;
    if (visionTarget >= 0 && m_deps.imageLoader) {
        const QPointer<AgentRunner> self(this);
        for (const QString &name : messageImages(window.at(visionTarget))) {
            // Failed loads are remembered too, so a missing picture is not tried again in later
            // rounds of this drive.
            if (!m_imageCache.contains(name)) {
                std::optional<QString> image = co_await m_deps.imageLoader(name);
                if (!self)
                    co_return {};
                m_imageCache.insert(name, std::move(image));
            }
            if (const auto &data = m_imageCache.value(name))
                visionImages << *data;
        }
    }
    QList<ChatMessage> converted;
    converted.reserve(window.size());
    for (int i = 0; i < window.size(); ++i)
        converted << modelMessage(window.at(i), i, lastUser, visionTarget, visionImages);
    // Pairing comes last, since leaving out failures, pending requests and older messages is what
    // can separate calls from their results.
    co_return pairToolResults(converted);
}

// Turns one stored row into what the model reads. Positions refer to the trimmed window, not to
// the stored conversation.
ChatMessage AgentRunner::modelMessage(const StoredMessage &m, int position, int lastUser, int visionTarget,
                                      const QStringList &visionImages) const
{
    if (m.is(MessageRole::user)) {
        const bool hasImages = m.imagePath.has_value() || !m.extraImages.isEmpty();
        if (!hasImages)
            return ChatMessage::user(m.content);
        if (position == visionTarget && !visionImages.isEmpty()) {
            QString text = m.content;
            // A message with pictures and no words gets a short request, so the model is told what
            // to do with them.
            if (text.isEmpty())
                text = visionImages.size() == 1 ? QStringLiteral("请看这张图片") : QStringLiteral("请看这几张图片");
            return ChatMessage::user(text, visionImages);
        }
        // For pictures that are not sent or could not be loaded, the marker tells the model that
        // one was there.
        return ChatMessage::user(QStringLiteral("[图片] ") + m.content);
    }
    // These rows were not typed by the user, yet they reach the model in the user role.
    if (m.is(MessageRole::event) || m.is(MessageRole::intent))
        return ChatMessage::user(m.content);
    if (m.is(MessageRole::assistant)) {
        std::optional<QList<ToolCall>> calls;
        if (m.toolCallsJSON) {
            calls = decodeToolCalls(*m.toolCallsJSON);
            // An empty list is treated like no calls, so the reply goes out as plain text.
            if (calls && calls->isEmpty())
                calls.reset();
        }
        std::optional<QString> reasoning;
        // Reasoning is sent back for replies after the last user message, that is, while the same
        // question is being worked on. A lastUser below zero means the window holds no user
        // message, and the position does not matter.
        if ((lastUser < 0 || position > lastUser) && m_reasoning.contains(m.id) && !m_reasoning.value(m.id).isEmpty())
            reasoning = m_reasoning.value(m.id);
        // The model reads how a cut-off reply ended, as it always has, in the stored words.
        QString text = m.replyText();
        switch (m.replyEnding()) {
        case ReplyEnding::stopped: text += kStoppedMarker; break;
        case ReplyEnding::interrupted: text += kInterruptedMarker; break;
        case ReplyEnding::whole:
        case ReplyEnding::other: break;
        }
        return ChatMessage::assistant(text, calls, reasoning);
    }
    if (m.is(MessageRole::card))
        return ChatMessage::assistant(m.content);
    // The remaining rows are tool results. A missing call id becomes an empty string.
    return ChatMessage::tool(m.toolCallId.value_or(QString()), m.content);
}

// Makes calls and results match for the services. If a reply calls a and b, just a has a result
// and a user message follows, the output is the reply, the result of a, an interrupted result for
// b, then the user message.
QList<ChatMessage> AgentRunner::pairToolResults(const QList<ChatMessage> &messages)
{
    QList<ChatMessage> out;
    out.reserve(messages.size());
    QStringList open;
    auto closeOpen = [&] {
        for (const QString &id : open)
            out << ChatMessage::tool(id, kToolInterruptedText);
        open.clear();
    };
    for (const ChatMessage &m : messages) {
        if (m.role == u"tool") {
            // A result without its call is refused by the services: leave it out.
            if (m.toolCallId && open.contains(*m.toolCallId)) {
                // Closing the id means a second result for the same call is left out as well.
                open.removeAll(*m.toolCallId);
                out << m;
            }
            continue;
        }
        // Missing results must come before the next message, directly after the calls they answer.
        closeOpen();
        for (const ToolCall &call : m.toolCalls.value_or(QList<ToolCall>()))
            open << call.id;
        out << m;
    }
    // Covers a history that ends on a reply whose calls were not all answered.
    closeOpen();
    return out;
}
