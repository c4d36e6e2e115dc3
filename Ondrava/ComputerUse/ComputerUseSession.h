#pragma once

#include "ActionLog.h"
#include "CUPlan.h"
#include "CUSafety.h"
#include "CancelToken.h"
#include "ElementIds.h"
#include "JSON.h"
#include "LLMClient.h"
#include "LocalizedPair.h"
#include "UIDriver.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One run of the agent that operates another application for the user after the user has
// confirmed its plan. Lives on the GUI thread; everything it does to the desktop goes through
// its driver. One session at a time per process (`current`).
class ComputerUseSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start of a confirmed plan")
    Q_PROPERTY(QString goal READ goal CONSTANT)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY phaseChanged)
    Q_PROPERTY(int steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY thumbnailChanged)

public:
    struct Phase
    {
        enum class Kind { running, completed, handedBack, stopped, failed };
        Kind kind = Kind::running;
        MessagePair message;

        static Phase running() { return {}; }
        static Phase completed(MessagePair m) { return {Kind::completed, std::move(m)}; }
        static Phase handedBack(MessagePair m) { return {Kind::handedBack, std::move(m)}; }
        static Phase stopped(MessagePair m) { return {Kind::stopped, std::move(m)}; }
        static Phase failed(MessagePair m) { return {Kind::failed, std::move(m)}; }
        bool isRunning() const { return kind == Kind::running; }
        // "completed", "handed_back", "stopped", "failed", "running".
        QString rawName() const;
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    struct Action
    {
        enum class State { running, done, blocked, failed, stopped };
        int id = 0;
        QString text;
        State state = State::running;
        friend bool operator==(const Action &, const Action &) = default;
    };

    struct Result
    {
        QString text;
        std::optional<QString> image; // "data:image/jpeg;base64,…"
        std::optional<Phase> end;
        std::optional<QString> display;
    };

    struct Deps
    {
        std::shared_ptr<UIDriver> driver;
        std::shared_ptr<LLMClient> llm;
        std::shared_ptr<LLMClient> vision;
        std::function<void(const ActionLog &)> audit;
        std::function<std::optional<QString>(const QString &)> fillValue;
        std::function<std::optional<QString>(const QString &)> fillLabel;
        std::function<std::optional<QString>(const QString &)> fillDisplayLabel;
        QStringList knownNumbers;
        std::function<QCoro::Task<bool>(QString)> authorize;
        CULimits limits;
        bool checkFrontmost = true;
        std::chrono::milliseconds settle{350};
        // Moves the heads-up panel off a point about to be clicked.
        std::function<QCoro::Task<void>(QPointF)> moveAway;
    };

    ComputerUseSession(CUPlan plan, qint64 conversationId, Deps deps, QObject *parent = nullptr);
    ~ComputerUseSession() override;

    // Process-wide: one session at a time drives the desktop's one pointer and keyboard.
    static ComputerUseSession *current();

    const CUPlan &plan() const { return m_plan; }
    qint64 conversationId() const { return m_conversationId; }
    const Deps &deps() const { return m_deps; }
    QString goal() const { return m_plan.goal; }
    const Phase &phase() const { return m_phase; }
    QString outcomeText() const { return m_phase.message.shown.value_or(m_phase.message.text); }
    const QList<Action> &actions() const { return m_actions; }
    QVariantList actionRows() const;
    int steps() const { return m_steps; }
    QDateTime startedAt() const { return m_startedAt; }
    QString targetName() const { return m_targetName.value_or(QString()); }
    const std::optional<CUApp> &target() const { return m_target; }
    const std::optional<UINode> &tree() const { return m_tree; }
    QImage thumbnail() const { return m_thumbnail; }
    QString thumbnailUrl() const { return m_thumbnailUrl; }
    const ElementIds &ids() const { return m_ids; }
    bool authorized() const { return m_authorized; }

    // The run, from opening the target to the final phase; once per session.
    QCoro::Task<Phase> run();
    // Ends a running session with the reason; the first reason stays.
    void stop(const MessagePair &reason);
    Q_INVOKABLE void stopFromPanel();

    int addAction(const QString &text);
    void updateAction(int id, Action::State state, const std::optional<QString> &display = std::nullopt);

    // The system prompt and the twelve tools of the session's model requests.
    QString systemPrompt() const;
    static const QList<ToolSpec> &toolSpecs();

    // One tool call with its row and audit entry; never throws.
    QCoro::Task<Result> perform(const QString &tool, const JSONObject &args);
    // One tool call; throws ToolError.
    QCoro::Task<Result> execute(const QString &tool, const JSONObject &args);

    QString actionLabel(const QString &tool, const JSONObject &args) const;
    QString quotedName(const UINode &node) const;

    // Checks around the actions.
    QCoro::Task<std::optional<Result>> checkTarget(qint64 pid);
    // The answer to an action the user stopped while it waited.
    Result stoppedResult() const;
    // The phase a step cut short ends in: the one already set, else a plain stop.
    Phase stoppedPhase() const;
    QCoro::Task<std::pair<UINode, QList<UINode>>> resolveElement(const QString &id, qint64 pid);
    Result blockedResult(const UINode &node, CUSafety::Block block, const std::optional<QString> &reason = std::nullopt,
                         const std::optional<QString> &shownReason = std::nullopt) const;
    bool planMentionsApp(const QString &name) const;
    bool planAllowsHost(const QString &host) const;
    QList<QRectF> coverRects(const UINode &tree) const;
    QString mask(const QString &text) const;
    QString windowHeader(const QString &title) const;
    QString appLine(const CUApp &app) const;
    static bool treeShowsText(const UINode &tree, const QString &text);

    // A result's outcome for the row and the audit entry.
    static Action::State stateFor(const Result &result);
    // The end the model asked for with its summary: completed, unless a step that reads or acts
    // on the window failed and no later step of its kind worked.
    Phase completedPhase(const MessagePair &summary) const;

signals:
    void phaseChanged();
    void actionsChanged();
    void stepsChanged();
    void targetNameChanged();
    void thumbnailChanged();

private:
    QCoro::Task<Phase> runLoop();
    QCoro::Task<void> refreshThumbnail();
    QCoro::Task<void> pause(std::chrono::milliseconds duration);
    void setPhase(const Phase &phase);
    void setTarget(const CUApp &app);
    void setTree(std::optional<UINode> tree);
    void writeAudit(const QString &tool, const QString &title, const QString &args, const QString &result,
                    const QString &status);
    QStringList maskNumbers() const;

    QCoro::Task<Result> toolOpenApp(const JSONObject &args);
    QCoro::Task<Result> toolOpenURL(const JSONObject &args);
    QCoro::Task<Result> toolListApps();
    QCoro::Task<Result> toolReadWindow(const JSONObject &args);
    QCoro::Task<Result> toolScreenshot();
    QCoro::Task<Result> toolClick(const JSONObject &args);
    QCoro::Task<Result> toolType(const JSONObject &args);
    QCoro::Task<Result> toolKey(const JSONObject &args);
    QCoro::Task<Result> toolScroll(const JSONObject &args);
    QCoro::Task<Result> toolWaitFor(const JSONObject &args);

    CUPlan m_plan;
    qint64 m_conversationId = 0;
    Deps m_deps;
    Phase m_phase;
    QList<Action> m_actions;
    int m_steps = 0;
    QDateTime m_startedAt;
    std::optional<QString> m_targetName;
    QImage m_thumbnail;
    QString m_thumbnailUrl;
    std::optional<CUApp> m_target;
    ElementIds m_ids;
    std::optional<UINode> m_tree;
    QHash<QString, UINode> m_shown;
    QSet<QList<int>> m_filledPaths;
    QStringList m_filledValues; // masked in every text; never shown or logged
    QMap<QString, QString> m_failedSteps; // tool → the row of its last step, while that failed
    bool m_authorized = false;
    CancelToken m_cancel;
    std::unique_ptr<UIWatch> m_escWatch;
    QTimer m_timeLimit;
    int m_nextActionId = 0;
    bool m_ran = false;
};

// The audit text of a call's arguments: a typed text replaced by its length.
QString auditArgs(const JSONObject &args);
