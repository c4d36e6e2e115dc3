#pragma once

#include "AgentEvent.h"
#include "ChatCard.h"
#include "TurnRecords.h"

#include "CancelToken.h"
#include "EventChannel.h"
#include "LLMClient.h"
#include "LLMTypes.h"
#include "Tool.h"

#include <QHash>
#include <QObject>

class ReplyDraft;

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace detail {
// The buffer between a turn and the one that consumes its events.
using AgentEventChannel = EventChannel<AgentEvent>;

class TurnHandle : public QObject
{
    Q_OBJECT
public:
    bool done = false;
signals:
    void finished();
};
} // namespace detail

// The events of one turn. Dropping the stream, or `cancel`, cancels the turn.
class AgentEventStream
{
public:
    AgentEventStream(std::shared_ptr<detail::AgentEventChannel> channel, CancelToken cancel);
    AgentEventStream(AgentEventStream &&) = default;
    AgentEventStream &operator=(AgentEventStream &&) = default;
    ~AgentEventStream();

    // The next event, or nothing once the turn has ended.
    QCoro::Task<std::optional<AgentEvent>> next();
    void cancel();

private:
    std::shared_ptr<detail::AgentEventChannel> m_channel;
    CancelToken m_cancel;
};

// What a running turn writes to and is stopped by.
struct Turn
{
    std::shared_ptr<detail::AgentEventChannel> events;
    CancelToken cancel;
    void yield(AgentEvent event) const { events->push(std::move(event)); }
    bool cancelled() const { return cancel.isCancelled(); }
};

// The reply text streamed so far in one model request.
struct Partial
{
    QString text;
    // Told after every event of the stream, `text` grown or not.
    std::function<void()> heard;
};

// Outcome of one tool run.
struct ToolOutcome
{
    ToolStatus status = ToolStatus::failed;
    QString result;
    std::optional<ChatCard> card;
};

inline const QString kPendingCancelledText = QStringLiteral("用户没有处理这个请求就继续对话了，视为取消。");
inline const QString kDeniedText = QStringLiteral("用户已在权限中心禁止此能力，请告诉用户可以在「我的 → 权限中心」开启。");
inline const QString kRefusedText = QStringLiteral("用户拒绝了这个操作，请不要重试，可以询问用户想怎么调整。");
inline const QString kToolInterruptedText = QStringLiteral("用户在这个操作完成前停止了回复或发了新消息，操作被中断，结果未知。");
inline const QString kNoConsentText = QStringLiteral("还没有同意把个人数据发送给模型服务，请先在对话中同意后再试。");
inline const QString kToolCutOffText = QStringLiteral("程序在这个操作完成前退出了，操作被中断，结果未知。");

// Runs the agent turns of the chat on the GUI thread, one at a time.
class AgentRunner : public QObject
{
    Q_OBJECT
public:
    using SystemPromptFn = std::function<QCoro::Task<QString>(qint64 conversationId, QString latestUserText)>;
    using ImageLoaderFn = std::function<QCoro::Task<std::optional<QString>>(QString name)>;
    using Body = std::function<QCoro::Task<>(Turn turn)>;

    struct Deps
    {
        std::shared_ptr<LLMClient> llm;
        std::shared_ptr<LLMClient> visionLLM; // may be null: llm serves images then
        const ToolRegistry *registry = nullptr;
        DataStore *store = nullptr;
        std::function<Policy(const QString &)> policyOf;
        SystemPromptFn systemPrompt;
        ImageLoaderFn imageLoader;
        std::function<void(bool)> onVisionResult;
        std::function<int()> backgroundEpoch;
        // Asked before every model request: personal data goes out only with the user's consent.
        std::function<bool()> consentGiven;
        double firstByteTimeout = 120;
        // Seconds without a word from the service before the user is told it is not answering
        // (asked at each request); none or 0: never.
        std::function<int()> stallSeconds;
        std::function<void(const QString &)> log;
    };

    explicit AgentRunner(Deps deps, QObject *parent = nullptr);

    AgentEventStream run(Body body);
    AgentEventStream send(qint64 conversationId, const QString &text, const QStringList &images);
    AgentEventStream resume(qint64 conversationId, qint64 messageId, bool approve);
    AgentEventStream retryTurn(qint64 conversationId);

    // Parts of a turn, public for the history tests and the retry body.
    QCoro::Task<> retry(qint64 conversationId, Turn turn);
    QCoro::Task<QList<ChatMessage>> historyMessages(const QList<StoredMessage> &stored);
    static QList<ChatMessage> pairToolResults(const QList<ChatMessage> &messages);
    QString activityTitle(const Tool &tool, const JSONObject &args) const;
    QCoro::Task<ToolOutcome> execute(const Tool &tool, QString argsText, qint64 conversationId, ToolStatus status);

    const Deps &deps() const { return m_deps; }
    // The rows a turn was still writing when the program ended: a reply stays with what had
    // arrived, marked interrupted, a tool call as cut off with what it was about to do, and the
    // conversation ends in a failure the user can retry. Run before any turn.
    void recoverCutOffTurns();
    // A tool row's line in the interface language: what the tool says of its call, else the
    // stored title.
    QString shownToolTitle(const StoredMessage &row) const;
    // Reasoning kept for replies of the current exchange that asked for tools.
    const QHash<qint64, QString> &reasoning() const { return m_reasoning; }

signals:
    // A turn of the conversation came to its end with the assistant's answer (not one cut off,
    // failed or waiting for an approval), whoever asked for it: what follows a turn hangs here.
    // `reply` is that answer's row as just stored, the conversation's newest (no id when it
    // could not be numbered).
    void turnFinished(qint64 conversationId, const StoredMessage &reply);

private:
    QCoro::Task<> runTurn(std::shared_ptr<detail::TurnHandle> previous, std::shared_ptr<detail::TurnHandle> handle,
                          Turn turn, Body body);
    QCoro::Task<> sendBody(qint64 conversationId, QString text, QStringList images, Turn turn);
    QCoro::Task<> resumeBody(qint64 conversationId, qint64 messageId, bool approve, Turn turn);
    // The rounds of a turn; `note` is told the model at the end of the system prompt of each.
    QCoro::Task<> drive(qint64 conversationId, Turn turn, QString note = QString());
    // A turn of the event loop between two costly steps; false when the runner went meanwhile.
    QCoro::Task<bool> yieldToEventLoop();
    QCoro::Task<> loop(qint64 conversationId, Turn turn, int epoch, QString note);
    QCoro::Task<ChatMessage> plainStream(const QList<ChatMessage> &messages, Partial &partial, Turn turn);
    QCoro::Task<ChatMessage> imageStream(const QList<ChatMessage> &messages, LLMClient &client, Partial &partial, Turn turn);
    // Handles one reply's tool calls; returns the numbers of the calls left pending, or none
    // when the turn ended (a call that could not be written down).
    QCoro::Task<std::optional<QList<qint64>>> handleToolCalls(qint64 conversationId, QList<ToolCall> calls, Turn turn);
    // What a failed round had streamed stays, marked interrupted, in its draft's row.
    void saveInterrupted(ReplyDraft &draft, const Partial &partial);
    // Drops the reasoning kept for the conversation's replies: its exchange is over.
    void forgetReasoning(qint64 conversationId);
    // Stores the failed reply and reports it; `shownText` overrides the text derived from the kind.
    void failTurn(qint64 conversationId, MessageErrorKind kind, const QString &failureText, Turn turn,
                  const QString &shownText = QString());
    QList<ToolSpec> toolSpecs() const;
    ChatMessage modelMessage(const StoredMessage &message, int position, int lastUser, int visionTarget,
                             const QStringList &visionImages) const;
    void log(const QString &line) const;

    Deps m_deps;
    QHash<QString, std::optional<QString>> m_imageCache;
    std::shared_ptr<detail::TurnHandle> m_current;
    QHash<qint64, QString> m_reasoning;
    // The conversation of each reply with reasoning kept, so that it is dropped without reading
    // the conversation.
    QHash<qint64, qint64> m_reasoningConversation;
};

QString encodeToolCalls(const QList<ToolCall> &calls);
std::optional<QList<ToolCall>> decodeToolCalls(const QString &json);

