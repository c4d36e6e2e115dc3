/*
 * Drives a model through a confirmed desktop task and keeps the state that the panel and the audit
 * show. run() arms the time limit and the Esc watch, then awaits runLoop(), which opens the target
 * and alternates between a model request and the tool calls in its reply. Those calls go through
 * perform(), which turns exceptions into result text, updates the action row and writes the audit
 * entry. stop() works from outside that chain: it sets m_phase and cancels the token, and the loop
 * looks at them between its steps. The phase the loop returns takes effect only if no other was
 * set meanwhile.
 */
#include "ComputerUseSession.h"

#include "AppLanguage.h"
#include "LLMError.h"
#include "TextCut.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QThreadPool>
#include <QUrl>

#include <cmath>

namespace {

// The QPointer turns null by itself when the session is destroyed, so one deleted during its run
// leaves no dangling pointer here.
QPointer<ComputerUseSession> &currentSession()
{
    static QPointer<ComputerUseSession> session;
    return session;
}

} // namespace

QString ComputerUseSession::Phase::rawName() const
{
    switch (kind) {
    case Kind::completed: return QStringLiteral("completed");
    case Kind::handedBack: return QStringLiteral("handed_back");
    case Kind::stopped: return QStringLiteral("stopped");
    case Kind::failed: return QStringLiteral("failed");
    case Kind::running: break;
    }
    return QStringLiteral("running");
}

ComputerUseSession::ComputerUseSession(CUPlan plan, qint64 conversationId, Deps deps, QObject *parent)
    : QObject(parent), m_plan(std::move(plan)), m_conversationId(conversationId), m_deps(std::move(deps)),
      m_startedAt(QDateTime::currentDateTimeUtc())
{
    // Ready long before the first window listing needs them.
    QThreadPool::globalInstance()->start([] { CUSafety::prepare(); });
    // Only configured here; run() starts it, so time between construction and run() does not count
    // towards the limit.
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        stop(localizedPair(QStringLiteral("已经执行了 %lld 分钟，为安全起见先停下"),
                           {qint64(m_deps.limits.maxDuration / 60)}));
    });
}

ComputerUseSession::~ComputerUseSession() = default;

ComputerUseSession *ComputerUseSession::current()
{
    return currentSession().data();
}

QVariantList ComputerUseSession::actionRows() const
{
    QVariantList rows;
    for (const Action &action : m_actions) {
        // Indexed by the number of the State, so the order must match the enum: blocked is 2 and
        // gives "blocked". A new state needs its name at the same position.
        static const char *const states[] = {"running", "done", "blocked", "failed", "stopped"};
        rows << QVariantMap{{QStringLiteral("id"), action.id},
                            {QStringLiteral("text"), action.text},
                            {QStringLiteral("state"), QString::fromLatin1(states[int(action.state)])}};
    }
    return rows;
}

void ComputerUseSession::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void ComputerUseSession::setTarget(const CUApp &app)
{
    m_target = app;
    if (m_targetName != app.name) {
        m_targetName = app.name;
        emit targetNameChanged();
    }
    // The tree describes what was read before. If it stayed after a switch, refreshThumbnail()
    // would work out its covers from the former target's elements.
    m_tree.reset();
}

void ComputerUseSession::setTree(std::optional<UINode> tree)
{
    m_tree = std::move(tree);
}

void ComputerUseSession::stop(const MessagePair &reason)
{
    if (!m_phase.isRunning())
        return;
    // The phase goes first, because cancelling can wake code that waits on the token, and that
    // code must already find the reason in m_phase.
    setPhase(Phase::stopped(reason));
    m_cancel.cancel();
}

void ComputerUseSession::stopFromPanel()
{
    stop(localizedPair(QStringLiteral("你停止了代办")));
}

int ComputerUseSession::addAction(const QString &text)
{
    const int id = ++m_nextActionId;
    m_actions.append(Action{id, text, Action::State::running});
    // Rows beyond 30 drop off the front: adding the 31st removes the row with id 1. Ids are not
    // reused, so a late update for a dropped row matches nothing and has no effect.
    while (m_actions.size() > 30)
        m_actions.removeFirst();
    emit actionsChanged();
    return id;
}

void ComputerUseSession::updateAction(int id, Action::State state, const std::optional<QString> &display)
{
    for (Action &action : m_actions) {
        if (action.id != id)
            continue;
        const Action before = action;
        action.state = state;
        if (display)
            action.text = *display;
        if (!(before == action))
            emit actionsChanged();
        return;
    }
}

QCoro::Task<void> ComputerUseSession::pause(std::chrono::milliseconds duration)
{
    // Short slices, so a stop cuts the pause without a timer of its own.
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // The session may be destroyed during a sleep. The condition tests this pointer before
    // m_cancel, so the loop then ends without touching a dead member.
    QPointer<ComputerUseSession> self(this);
    while (self && !m_cancel.isCancelled()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // The last slice shrinks to the time left: with exact timers, 350 ms would be eleven
        // slices of 30 and one of 20.
        co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(30)));
    }
}

QCoro::Task<ComputerUseSession::Phase> ComputerUseSession::run()
{
    // A second call starts nothing and gets the present phase, which may still be running.
    if (m_ran)
        co_return Phase(m_phase);
    m_ran = true;
    currentSession() = this;
    m_startedAt = QDateTime::currentDateTimeUtc();
    if (m_deps.driver) {
        QPointer<ComputerUseSession> self(this);
        // The callback holds a QPointer instead of a bare `this`, so an Esc reported after the
        // session is gone does nothing.
        m_escWatch = m_deps.driver->watchEscape([self] {
            if (self)
                self->stop(localizedPair(QStringLiteral("你按了 Esc，代办已停止")));
        });
    }
    const double limitMs = m_deps.limits.maxDuration * 1000.0;
    // A limit of 600 seconds gives 600000 ms. The cap of 2.0e9 keeps the value within an int,
    // whose maximum is 2147483647. A negative or non-finite limit becomes 0, which fires at the
    // next turn of the event loop and stops the session almost at once.
    m_timeLimit.start(int(std::clamp(std::isfinite(limitMs) ? limitMs : 0.0, 0.0, 2.0e9)));

    Phase ending;
    // runLoop() already turns failures of opening and of the model request into phases. Other
    // standard exceptions are caught here, so the cleanup below still runs.
    try {
        auto loop = runLoop();
        ending = co_await std::move(loop);
    } catch (const std::exception &error) {
        ending = Phase::failed(localizedPair(QStringLiteral("模型出错：%@"), {QString::fromUtf8(error.what())}));
    }
    m_timeLimit.stop();
    m_escWatch.reset();
    if (m_phase.isRunning())
        setPhase(ending);
    // Another session may have taken the slot through its own run() meanwhile; its entry must
    // stay.
    if (currentSession() == this)
        currentSession() = nullptr;
    // Built from m_phase and not from `ending`, so a stop is logged with its own reason. Handed
    // back, stopped and failed all get the status "failed"; the raw name at the start of the
    // result tells them apart.
    writeAudit(QStringLiteral("computer.session"), localizedFormat(QStringLiteral("代办结束：%@"), {m_plan.goal}),
               QStringLiteral("{}"), m_phase.rawName() + QStringLiteral("：") + m_phase.message.text,
               m_phase.kind == Phase::Kind::completed ? QStringLiteral("approved") : QStringLiteral("failed"));
    co_return Phase(m_phase);
}

// Returns the phase to end in and leaves setting it to run(). The conversation is local, so
// leaving in the middle of a reply needs no tidying.
QCoro::Task<ComputerUseSession::Phase> ComputerUseSession::runLoop()
{
    if (!m_target) {
        std::optional<QUrl> url;
        if (m_plan.url) {
            const QUrl parsed(*m_plan.url);
            // QUrl takes a bare host name as a valid relative URL, so the scheme is tested as
            // well. Without one `url` stays empty and the plan's app is opened instead; with
            // neither, the loop starts without a target.
            if (parsed.isValid() && !parsed.scheme().isEmpty())
                url = parsed;
        }
        try {
            if (url) {
                auto opening = m_deps.driver->openURL(*url);
                const CUApp app = co_await std::move(opening);
                setTarget(app);
                // Added once the opening has worked, so a failed one leaves no row. The row names
                // the host alone, without the path and query, which can hold private data.
                const int id = addAction(localizedText(QStringLiteral("打开网址 ")) + url->host(QUrl::FullyEncoded));
                updateAction(id, Action::State::done);
            } else if (m_plan.app) {
                auto opening = m_deps.driver->openApp(*m_plan.app);
                const CUApp app = co_await std::move(opening);
                setTarget(app);
                const int id = addAction(localizedFormat(QStringLiteral("打开「%@」"), {*m_plan.app}));
                updateAction(id, Action::State::done);
            }
        } catch (const UIDriverError &error) {
            co_return Phase::failed(localizedPair(QStringLiteral("打开目标失败：%@"), {error.message()}));
        } catch (const std::exception &error) {
            co_return Phase::failed(localizedPair(QStringLiteral("打开目标失败：%@"), {QString::fromUtf8(error.what())}));
        }
    }

    QList<ChatMessage> messages{ChatMessage::system(systemPrompt()),
                                ChatMessage::user(QStringLiteral("开始执行。先用 read_window 看看目标窗口现在的样子。"))};
    // Indexes of the read_window results in `messages`. They stay right because messages are
    // appended or replaced in place; removing one would shift them.
    QList<int> readPositions;
    const int maxSteps = m_deps.limits.maxSteps;
    auto stepLimit = [maxSteps] {
        return Phase::stopped(localizedPair(QStringLiteral("已经执行了 %lld 步，为安全起见先停下"), {qint64(maxSteps)}));
    };

    while (true) {
        if (!m_phase.isRunning() || m_cancel.isCancelled())
            co_return Phase(m_phase);
        // Steps count tool calls, not model turns, so the limit is tested here and again before
        // each call. With a limit of 30 and 28 steps done, a reply with five calls gets two
        // carried out before the run stops.
        if (m_steps >= maxSteps)
            co_return stepLimit();
        // Worked out anew each turn. A new screenshot replaces the older ones, so from the first
        // one on the history holds an image, and the vision client, if set, answers the remaining
        // turns.
        bool hasImage = false;
        for (const ChatMessage &message : messages)
            hasImage = hasImage || message.hasArrayContent();
        const std::shared_ptr<LLMClient> client = hasImage && m_deps.vision ? m_deps.vision : m_deps.llm;

        ChatMessage reply;
        try {
            auto request = client->complete(messages, toolSpecs(), m_cancel);
            reply = co_await std::move(request);
        } catch (const CancelledError &) {
            co_return stoppedPhase();
        } catch (const LLMError &error) {
            // An aborted request can also surface as an ordinary error. After a stop the run must
            // end as stopped, not as a model failure.
            if (m_cancel.isCancelled() || !m_phase.isRunning())
                co_return stoppedPhase();
            co_return Phase::failed(MessagePair{error.localizedMessage(QStringLiteral("zh")), error.errorDescription()});
        } catch (const std::exception &error) {
            if (m_cancel.isCancelled() || !m_phase.isRunning())
                co_return stoppedPhase();
            co_return Phase::failed(localizedPair(QStringLiteral("模型出错：%@"), {QString::fromUtf8(error.what())}));
        }
        // The reply may arrive after a stop; leaving here keeps its tool calls from being carried
        // out.
        if (!m_phase.isRunning())
            co_return Phase(m_phase);

        const QList<ToolCall> calls = reply.toolCalls.value_or(QList<ToolCall>());
        messages.append(ChatMessage::assistant(reply.text(), calls.isEmpty() ? std::nullopt : std::optional(calls)));
        // A reply without calls ends the run even if the model did not call `finish`. It still
        // passes through completedPhase(), so steps that failed earlier count.
        if (calls.isEmpty()) {
            const QString text = reply.text();
            co_return completedPhase(text.isEmpty() ? localizedPair(QStringLiteral("已完成")) : MessagePair{text, std::nullopt});
        }

        // Held back until all calls are answered, because a user message among the tool results
        // would part them from their assistant message. Of two screenshots in one reply, the later
        // is kept.
        std::optional<QString> pendingImage;
        for (const ToolCall &call : calls) {
            if (!m_phase.isRunning() || m_cancel.isCancelled())
                co_return Phase(m_phase);
            if (m_steps >= maxSteps)
                co_return stepLimit();
            ++m_steps;
            emit stepsChanged();
            const JSONObject args = JSON::parseArguments(call.function.arguments);
            const QString name = call.function.name;
            auto performing = perform(name, args);
            const Result result = co_await std::move(performing);
            messages.append(ChatMessage::tool(call.id, result.text));
            if (name == QLatin1String("read_window"))
                readPositions.append(int(messages.size() - 1));
            if (result.end)
                co_return *result.end;
            if (result.image)
                pendingImage = result.image;
            // Gives the target time to show the effect before the next call reads or acts.
            co_await pause(m_deps.settle);
        }

        // The two newest readings stay whole. With readings at 3, 5 and 7 the condition holds for
        // i = 0 alone, so message 3 is shortened. The placeholder has fewer than 80 characters, so
        // later turns leave it alone, and it keeps the call id because the assistant message still
        // refers to that call.
        for (int i = 0; i + 2 < readPositions.size(); ++i) {
            ChatMessage &old = messages[readPositions[i]];
            if (characterCount(old.text()) > 80)
                old = ChatMessage::tool(old.toolCallId.value_or(QString()),
                                        QStringLiteral("（较早读取的界面已省略，以最新一次为准）"));
        }
        if (pendingImage) {
            // Older screenshots become a line of text in place; erasing them would put the indexes
            // in readPositions out of step.
            for (ChatMessage &message : messages)
                if (message.hasArrayContent())
                    message = ChatMessage::user(QStringLiteral("（较早的截图已省略）"));
            messages.append(ChatMessage::user(QStringLiteral("这是目标窗口当前的截图（敏感号码已遮住）。"), {*pendingImage}));
        }
        co_await refreshThumbnail();
    }
}

QCoro::Task<void> ComputerUseSession::refreshThumbnail()
{
    if (!m_target || !m_deps.driver || !m_deps.driver->canCaptureScreen())
        co_return;
    const QList<QRectF> rects = m_tree ? coverRects(*m_tree) : QList<QRectF>();
    auto shooting = m_deps.driver->screenshot(m_target->pid, 360, rects);
    const std::optional<QImage> image = co_await std::move(shooting);
    if (!image || image->isNull())
        co_return;
    m_thumbnail = *image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image->save(&buffer, "JPEG", 70);
    // As a data URL the picture fits in a string property, so QML needs no image provider for it.
    m_thumbnailUrl = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
    emit thumbnailChanged();
}

ComputerUseSession::Action::State ComputerUseSession::stateFor(const Result &result)
{
    // The end is looked at before the text, so a handed-back call is blocked even if its text
    // begins like a failure.
    if (result.end && result.end->kind == Phase::Kind::handedBack)
        return Action::State::blocked;
    if (result.end && result.end->kind == Phase::Kind::stopped)
        return Action::State::stopped;
    // This prefix is a marker and not just wording: perform() writes it for exceptions, and a
    // returned result without it counts as done. Translating it would hide failures.
    if (result.text.startsWith(QStringLiteral("失败")))
        return Action::State::failed;
    return Action::State::done;
}

QCoro::Task<ComputerUseSession::Result> ComputerUseSession::perform(const QString &tool, const JSONObject &args)
{
    const QString label = actionLabel(tool, args);
    const int id = addAction(label);
    Result result;
    bool thrown = false;
    try {
        auto executing = execute(tool, args);
        result = co_await std::move(executing);
    } catch (const ToolError &error) {
        // The exception becomes an answer the model can react to, so one failed call does not end
        // the run.
        result = Result{QStringLiteral("失败：") + error.message(), {}, {}, {}};
        thrown = true;
    } catch (const UIDriverError &error) {
        result = Result{QStringLiteral("失败：") + error.message(), {}, {}, {}};
        thrown = true;
    } catch (const std::exception &error) {
        result = Result{QStringLiteral("失败：") + QString::fromUtf8(error.what()), {}, {}, {}};
        thrown = true;
    }
    // Fill values never reach a result, a row or the log, even through a driver's message.
    for (const QString &value : std::as_const(m_filledValues))
        if (value.size() > 5)
            result.text.replace(value, CUSafety::tailTag(value), Qt::CaseInsensitive);
    const Action::State state = thrown ? Action::State::failed : stateFor(result);
    updateAction(id, state, thrown ? std::nullopt : result.display);
    // What the model claims done at the end is only done when each of these last worked.
    static const QStringList onTheWindow{"read_window", "click", "type_text", "key", "scroll"};
    // Kept per tool: after a failed click, a working key leaves the click's entry, and a later
    // working click removes it. Blocked and stopped calls leave the map as it is.
    if (onTheWindow.contains(tool)) {
        if (state == Action::State::failed)
            m_failedSteps.insert(tool, thrown || !result.display ? label : *result.display);
        else if (state == Action::State::done)
            m_failedSteps.remove(tool);
    }
    // Indexed by State, so the order must follow the enum: done gives approved, blocked gives
    // denied, and both failed and stopped give failed.
    static const char *const statuses[] = {"approved", "approved", "denied", "failed", "failed"};
    // The cut to 300 characters comes after the filled values were replaced; cutting first could
    // split a value so that it no longer matched.
    writeAudit(QStringLiteral("computer.") + tool, label, auditArgs(args), leadingCharacters(result.text, 300),
               QString::fromLatin1(statuses[int(state)]));
    co_return result;
}

ComputerUseSession::Phase ComputerUseSession::completedPhase(const MessagePair &summary) const
{
    if (m_failedSteps.isEmpty())
        return Phase::completed(summary);
    // Iterating a QMap this way yields its values, so these are row texts, ordered by tool name.
    QStringList steps(m_failedSteps.cbegin(), m_failedSteps.cend());
    return Phase::failed(localizedPair(QStringLiteral("「%@」没有成功，代办没有完成"), {steps.join(QStringLiteral("、"))}));
}

void ComputerUseSession::writeAudit(const QString &tool, const QString &title, const QString &args, const QString &result,
                                    const QString &status)
{
    if (m_deps.audit)
        m_deps.audit(ActionLog{tool, title, args, result, status, m_conversationId});
}

QString auditArgs(const JSONObject &args)
{
    // The call's own arguments stay untouched. A typed "hello" is logged as a count of 5. wait_for
    // uses the same key, so the text it waits for is replaced as well, while a fill_ref stays
    // readable.
    JSONObject copy = args;
    if (const auto it = copy.find(QStringLiteral("text")); it != copy.end() && it->second.isString())
        it->second = JSON(QStringLiteral("（%1 个字）").arg(characterCount(it->second.stringValue())));
    return JSON(copy).encodedString();
}

QString ComputerUseSession::actionLabel(const QString &tool, const JSONObject &args) const
{
    auto arg = [&](const char *key) { return argString(args, QString::fromLatin1(key)).value_or(QString()); };
    if (tool == QLatin1String("list_apps_windows"))
        return localizedText(QStringLiteral("查看打开的 App"));
    if (tool == QLatin1String("read_window"))
        return argString(args, QStringLiteral("query")) ? localizedFormat(QStringLiteral("读取界面（找「%@」）"), {arg("query")})
                                                        : localizedText(QStringLiteral("读取界面"));
    if (tool == QLatin1String("screenshot_window"))
        return localizedText(QStringLiteral("截取窗口"));
    if (tool == QLatin1String("click"))
        return argString(args, QStringLiteral("element_id")) ? localizedFormat(QStringLiteral("点击 %@"), {arg("element_id")})
                                                             : localizedText(QStringLiteral("点击坐标"));
    if (tool == QLatin1String("type_text")) {
        const auto ref = argString(args, QStringLiteral("fill_ref"));
        if (!ref)
            return localizedText(QStringLiteral("输入文字"));
        // The display label is tried first, then the label the model sees, then a general word.
        std::optional<QString> label;
        if (m_deps.fillDisplayLabel)
            label = m_deps.fillDisplayLabel(*ref);
        if (!label && m_deps.fillLabel)
            label = m_deps.fillLabel(*ref);
        return localizedFormat(QStringLiteral("填入%@"), {label.value_or(localizedText(QStringLiteral("资料")))});
    }
    if (tool == QLatin1String("key"))
        return localizedFormat(QStringLiteral("按 %@"), {arg("combo")});
    if (tool == QLatin1String("open_app"))
        return localizedFormat(QStringLiteral("打开「%@」"), {arg("name")});
    if (tool == QLatin1String("open_url"))
        return localizedText(QStringLiteral("打开网址"));
    if (tool == QLatin1String("wait_for"))
        return localizedFormat(QStringLiteral("等待「%@」"), {arg("text")});
    if (tool == QLatin1String("scroll"))
        return localizedText(QStringLiteral("滚动"));
    if (tool == QLatin1String("finish"))
        return localizedText(QStringLiteral("完成"));
    if (tool == QLatin1String("hand_back"))
        return localizedText(QStringLiteral("交给你"));
    // A tool name the model made up ends here, so that call gets a readable row too.
    return tool;
}

QString ComputerUseSession::quotedName(const UINode &node) const
{
    const QString name = mask(node.name().value_or(node.shortRole()));
    if (currentLanguage() == QLatin1String("en"))
        return QStringLiteral("“") + name + QStringLiteral("”");
    return QStringLiteral("「") + name + QStringLiteral("」");
}

QString ComputerUseSession::systemPrompt() const
{
    QString prompt = QStringLiteral("你是「岚朵」在电脑上的操作代理，正在替用户执行一个用户已经确认过的任务。只做确认过的事。\n任务：");
    prompt += m_plan.goal;
    prompt += QStringLiteral("\n已确认的步骤：\n");
    QStringList steps;
    // The step text goes in last. Inserted before the number, a "%1" inside a step would be taken
    // for the placeholder.
    for (int i = 0; i < m_plan.steps.size(); ++i)
        steps << QStringLiteral("%1. %2").arg(i + 1).arg(m_plan.steps[i]);
    prompt += steps.join(u'\n');
    if (m_plan.app)
        prompt += QStringLiteral("\n目标 App：") + *m_plan.app;
    if (m_plan.url)
        prompt += QStringLiteral("\n网址：") + *m_plan.url;
    if (!m_plan.fill.isEmpty()) {
        prompt += QStringLiteral("\n可以由本机填入的资料（你看不到完整内容；用 type_text 的 fill_ref 参数引用编号）：\n");
        QStringList lines;
        for (const QString &ref : m_plan.fill) {
            // The model gets the reference and its label; the value itself is not fetched here.
            const std::optional<QString> label = m_deps.fillLabel ? m_deps.fillLabel(ref) : std::nullopt;
            lines << QStringLiteral("- ") + ref + QStringLiteral("：") + label.value_or(ref);
        }
        prompt += lines.join(u'\n');
    }
    // The tool names in this text must match those in toolSpecs() and the comparisons in
    // actionLabel() and runLoop(), so rename them together.
    prompt += QStringLiteral(
        "\n做法：\n- 先用 read_window 读取目标窗口，再用元素编号（如 e12）操作；界面变化后重新读取。元素后面的 @x,y "
        "是屏幕坐标，只在元素点不动时才用坐标点击。\n- 辅助功能读不到内容时（网页画布、图片按钮）再用 screenshot_window。\n- "
        "需要等页面加载时用 wait_for。\n- 证件号码等敏感信息只能用 fill_ref 填入，不要自己键入号码；界面里的号码会显示成 "
        "[尾号1234]。\n- 遇到付款、支付、提交订单、购买、密码、验证码、登录：不要操作，调用 hand_back "
        "说明停在哪里、需要用户做什么（系统也会强制拦截）。\n- 不要打开计划以外的 App "
        "或网站；不要关闭、删除、发送任何东西，除非步骤里写了。\n- 每次只做一两个操作，确认结果再继续。全部完成后调用 "
        "finish，用一两句话说明做了什么、停在哪里。\n- 最多 ");
    // Taken from the limits the session enforces, so prompt and behaviour agree. Minutes lose
    // their fraction: 90 seconds reads as 1.
    prompt += QString::number(m_deps.limits.maxSteps);
    prompt += QStringLiteral(" 步、");
    prompt += QString::number(qint64(m_deps.limits.maxDuration / 60));
    prompt += QStringLiteral(" 分钟。");
    return prompt;
}

const QList<ToolSpec> &ComputerUseSession::toolSpecs()
{
    static const QList<ToolSpec> specs = [] {
        auto spec = [](const char *name, const char *description, JSON parameters) {
            ToolSpec tool;
            tool.function.name = QString::fromUtf8(name);
            tool.function.description = QString::fromUtf8(description);
            tool.function.parameters = std::move(parameters);
            return tool;
        };
        auto param = [](JSONObject &properties, const char *name, const char *type, const char *description) {
            properties[QString::fromUtf8(name)] = JSON::object(
                {{QStringLiteral("type"), JSON(type)}, {QStringLiteral("description"), JSON(QString::fromUtf8(description))}});
        };
        // Empty arguments give an object schema without properties, which is how a tool without
        // parameters is declared.
        auto schema = [](JSONObject properties, QStringList required) {
            JSONArray names;
            for (const QString &name : required)
                names.emplace_back(name);
            return JSON::object({{QStringLiteral("type"), JSON("object")},
                                 {QStringLiteral("properties"), JSON(std::move(properties))},
                                 {QStringLiteral("required"), JSON(std::move(names))}});
        };
        QList<ToolSpec> list;
        list << spec("list_apps_windows", "列出正在运行的 App 和它们的窗口标题", schema({}, {}));
        {
            JSONObject p;
            param(p, "query", "string", "只列出文字里包含这些字的元素（可选，元素太多时用）");
            list << spec("read_window", "读取目标 App 当前窗口的界面元素（编号、类型、文字、值、坐标）。界面变化后要重新读取",
                         schema(p, {}));
        }
        list << spec("screenshot_window", "截取目标窗口给你看（辅助功能读不到内容时才用；敏感号码会被遮住）", schema({}, {}));
        {
            // Nothing is marked as required, because a call names either an element or a point.
            JSONObject p;
            param(p, "element_id", "string", "元素编号，如 e12");
            param(p, "x", "number", "屏幕 x 坐标");
            param(p, "y", "number", "屏幕 y 坐标");
            list << spec("click", "点击元素（优先用 element_id；实在点不动才用屏幕坐标 x、y）", schema(p, {}));
        }
        {
            JSONObject p;
            param(p, "element_id", "string", "输入框编号");
            param(p, "text", "string", "要键入的文字");
            param(p, "fill_ref", "string", "资料编号，如 doc:12:number");
            param(p, "replace", "boolean", "先清空再填（默认 true）");
            list << spec("type_text",
                         "往输入框里填字：text 是要键入的文字；证件号码等资料用 fill_ref（计划里确认过的编号），由本机填入",
                         schema(p, {QStringLiteral("element_id")}));
        }
        {
            JSONObject p;
            param(p, "combo", "string", "按键组合");
            list << spec("key", "按快捷键或功能键，如 cmd+n、cmd+s、tab、return、escape、down", schema(p, {QStringLiteral("combo")}));
        }
        {
            JSONObject p;
            param(p, "name", "string", "App 名称");
            list << spec("open_app", "打开或切换到计划里的 App", schema(p, {QStringLiteral("name")}));
        }
        {
            JSONObject p;
            param(p, "url", "string", "http / https 网址");
            list << spec("open_url", "在浏览器里打开计划里的网址", schema(p, {QStringLiteral("url")}));
        }
        {
            // The default of 5 and the cap of 15 seconds are only words to the model; the schema
            // does not enforce them.
            JSONObject p;
            param(p, "text", "string", "要等的文字");
            param(p, "timeout", "number", "秒数，默认 5");
            list << spec("wait_for", "等界面上出现某段文字（最多 15 秒）", schema(p, {QStringLiteral("text")}));
        }
        {
            JSONObject p;
            // Written out by hand because param() has no place for an enum.
            p[QStringLiteral("direction")] = JSON::object({{QStringLiteral("type"), JSON("string")},
                                                           {QStringLiteral("description"), JSON(QStringLiteral("方向"))},
                                                           {QStringLiteral("enum"), JSON::array({JSON("up"), JSON("down")})}});
            param(p, "element_id", "string", "在哪个元素上滚动（可选）");
            param(p, "amount", "integer", "行数，默认 5");
            list << spec("scroll", "滚动窗口或某个元素", schema(p, {QStringLiteral("direction")}));
        }
        {
            JSONObject p;
            param(p, "summary", "string", "一两句话的总结");
            list << spec("finish", "任务完成：总结做了什么、停在哪里", schema(p, {QStringLiteral("summary")}));
        }
        {
            JSONObject p;
            param(p, "reason", "string", "原因和需要用户做的事");
            list << spec("hand_back", "需要用户自己来（付款、密码、验证码、登录，或遇到意外）：说明停在哪里、需要用户做什么",
                         schema(p, {QStringLiteral("reason")}));
        }
        return list;
    }();
    return specs;
}
