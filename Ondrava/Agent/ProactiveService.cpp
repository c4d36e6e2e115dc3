/*
 * Prepares a daily brief and a care message with the language model and hands them to the
 * notifier, either at once or for a fixed hour. Both refresh methods check the switches first,
 * then gather context, ask the model, and record the result in the store's inbox. The day is part
 * of every inbox key, and together with the notifier's scheduled keys this keeps repeated calls
 * from posting the same message twice. A refusal or failure they foresee comes back as a skipped
 * outcome with its reason, so a periodic caller can simply call again. The store, context,
 * notifier and clock are borrowed and must outlive the service.
 */
#include "ProactiveService.h"

#include "AppLanguage.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "ContextLoader.h"
#include "DataStore.h"
#include "JSON.h"
#include "LLMError.h"
#include "RecordNumbers.h"
#include "SSEAccumulator.h"
#include "SignalAwait.h"
#include "TextCut.h"

#include <QCoroFuture>

#include <algorithm>
#include <cmath>

namespace {

const QString kBriefPromptForUser = QStringLiteral("看看我今天的简报，帮我安排一下今天。");
// Handed to the context loader as the query for the system prompt; the model's actual instruction
// is kBriefPrompt.
const QString kBriefQuery = QStringLiteral("今日简报 提醒 建议");
const QString kBriefPrompt = QStringLiteral(
    "请为我生成今天的简报。根据你对我的了解（档案、即将到期的事项、财务、心情、目标和记忆），"
    "先写一句温暖简短的开场白（不超过 30 字），再列出今天最值得我注意、或者你可以主动帮我做的 2 到 4 件事；"
    "每件事给一个不超过 16 字的标题、一句话说明，以及我点开后你要处理的请求（用我的口吻写）；"
    "信息不够时，可以建议我补全档案。只输出 JSON：{\"headline\":\"\",\"items\":[{\"title\":\"\",\"detail\":\"\",\"prompt\":\"\"}]}");

// The headline comes first, then one line for each item title; a brief with two items gives three
// lines.
QString briefBody(const Briefing &brief)
{
    QString body = brief.headline;
    for (const Briefing::Item &item : brief.items)
        body += QStringLiteral("\n· ") + item.title;
    return body;
}

// Only the key is translated. The detail is appended as it comes, usually the text of an error.
ProactiveOutcome skipped(const QString &key, const QString &detail = QString())
{
    return {ProactiveOutcome::Kind::skipped, localizedText(key) + detail};
}

} // namespace

// ---- care

QString carePushPrompt(const QList<Signal> &found)
{
    QStringList lines;
    for (const Signal &s : found)
        lines << QStringLiteral("- ") + s.text;
    return QStringLiteral("【系统任务，不是用户消息】你现在可以主动给用户发一条手机通知。今天发现的信号：\n") + lines.join(u'\n')
        + QStringLiteral("\n\n判断是否值得打扰用户：只有真正有帮助、而且温暖的时候才推送，不要说教，不要制造焦虑。")
        + QStringLiteral("如果推送：标题不超过 16 字，正文不超过 50 字，像朋友一样自然；prompt 是用户点开通知后发给你的第一句话，用用户的口吻。")
        + QStringLiteral("只输出 JSON：{\"push\":true,\"title\":\"\",\"body\":\"\",\"prompt\":\"\"} 或 {\"push\":false}");
}

// Anything but a clear yes with a title gives nothing, which refreshCare reports as the model
// choosing not to disturb.
std::optional<CarePush> parseCarePush(const QString &text)
{
    const auto object = extractJSONObject(text);
    if (!object || object->empty())
        return std::nullopt;
    const auto push = object->find(QStringLiteral("push"));
    if (push == object->end())
        return std::nullopt;
    // Models sometimes quote the boolean, so the string "true" counts as well. Other spellings
    // such as "True" or the number 1 mean no.
    const bool yes = (push->second.isBool() && push->second.boolValue())
        || (push->second.isString() && push->second.stringValue() == u"true");
    if (!yes)
        return std::nullopt;
    const auto title = argString(*object, QStringLiteral("title"));
    if (!title)
        return std::nullopt;
    CarePush care;
    // The limits are wider than the 16 and 50 characters the prompt asks for: a small overrun
    // passes unchanged, a long one is cut before it reaches the notification.
    care.title = leadingCharacters(*title, 20);
    care.body = leadingCharacters(argString(*object, QStringLiteral("body")).value_or(QString()), 80);
    // Falls back to the title already cut, so that opening the notification still has something to
    // ask.
    care.prompt = argString(*object, QStringLiteral("prompt")).value_or(care.title);
    return care;
}

// ---- the service

ProactiveService::Switches ProactiveService::Switches::of(UserPreferences &preferences, ServiceSettings &services)
{
    // The lambdas hold references and read the setting at each call, so a changed switch takes
    // effect without rebuilding the service. Both settings objects must outlive the copies of
    // Switches.
    Switches s;
    s.pushBriefing = [&preferences] { return preferences.pushBriefing(); };
    s.proactiveCare = [&preferences] { return preferences.proactiveCare(); };
    s.hasApiKey = [&services] { return services.hasApiKey(); };
    s.aiConsent = [&preferences] { return preferences.aiConsent(); };
    s.monthlyBudget = [&preferences] { return preferences.monthlyBudget(); };
    return s;
}

ProactiveService::ProactiveService(DataStore &store, Switches switches, std::shared_ptr<LLMClient> llm,
                                   const ContextLoader &context, ProactiveNotifier &notifier, const Clock &clock,
                                   QObject *parent)
    : QObject(parent), m_store(store), m_switches(std::move(switches)), m_llm(std::move(llm)), m_context(context),
      m_notifier(notifier), m_clock(clock)
{
}

std::optional<Briefing> ProactiveService::todayBrief() const
{
    const Day today = m_clock.today();
    const auto record = m_store.first<BriefingRecord>(BriefingRecord::q(BriefingRecord::f_date) == today.dayNumber());
    if (!record)
        return std::nullopt;
    return Briefing::decode(record->content());
}

std::optional<qint64> ProactiveService::addInboxItem(const QString &key, const QString &kind, const QString &title,
                                                     const QString &body, const QString &prompt, bool read)
{
    // A number of 0 means none could be given out, and nothing is inserted.
    const qint64 id = nextRecordNumber<InboxItem>();
    if (id == 0)
        return std::nullopt;
    auto item = std::make_shared<InboxItem>(id, key, kind, title, body, 0, prompt, read, false, m_clock.now());
    m_store.context().insert(item);
    if (m_store.save())
        return id;
    // An unsaved item is taken back: it would otherwise reach the file behind a later save
    // while the notification already told the user it was not there.
    m_store.context().remove(item);
    return std::nullopt;
}

QCoro::Task<> ProactiveService::generateBrief(bool force)
{
    if (!m_switches.hasApiKey() || !m_switches.aiConsent())
        co_return;
    // There is no suspension between this test and setting the flag, so on one thread two callers
    // cannot both start a request. The later one sleeps until the signal and then returns without
    // asking the model.
    if (m_generating) {
        co_await nextSignal(this, &ProactiveService::briefGenerationEnded);
        co_return;
    }
    // Force passes both conditions: it replaces a brief that exists and asks again after a failed
    // automatic attempt.
    if (!force && (todayBrief() || m_automaticFailed))
        co_return;
    m_generating = true;
    std::optional<Briefing> brief;
    // The exception is held rather than left to escape, because the flag must be cleared and the
    // signal sent first. Otherwise waiting callers would never wake and later ones would join
    // them.
    std::exception_ptr failure;
    try {
        auto prompting = m_context.roundPrompt(kBriefQuery); // with the calendars, read off the GUI thread
        const QString prompt = co_await prompting;
        const QList<ChatMessage> request{ChatMessage::system(prompt), ChatMessage::user(kBriefPrompt)};
        auto asking = m_llm->complete(request, {}); // a named task: GCC 12 and throwing co_await
        const ChatMessage reply = co_await asking;
        brief = Briefing::parse(reply.text());
        if (!brief)
            throw LLMError(LLMError::Kind::badRequest, localizedText(QStringLiteral("简报格式错误")));
    } catch (...) {
        failure = std::current_exception();
    }
    m_generating = false;
    // Only a failed unforced attempt blocks later automatic ones; a success or any forced attempt
    // clears the block.
    m_automaticFailed = failure && !force;
    if (failure) {
        emit briefGenerationEnded();
        std::rethrow_exception(failure);
    }

    // The day is read after the reply, so a brief asked for just before midnight is filed under
    // the day it arrives.
    const Day today = m_clock.today();
    // The old record goes only now that a new brief is in hand, so a failed forced attempt leaves
    // the earlier one readable.
    if (const auto old = m_store.first<BriefingRecord>(BriefingRecord::q(BriefingRecord::f_date) == today.dayNumber()))
        m_store.context().remove(old);
    m_store.context().insert(std::make_shared<BriefingRecord>(today, brief->encoded()));
    m_store.save();
    for (qsizetype i = 0; i < brief->items.size(); ++i) {
        // Suggestions are keyed by day and position. If three positions are already taken and a
        // new brief has four items, only the fourth is added, under the key ending in :3.
        const QString key = QStringLiteral("sugg:") + today.description() + QStringLiteral(":%1").arg(i);
        if (!m_store.inboxItem(key)) {
            const Briefing::Item &item = brief->items.at(i);
            addInboxItem(key, QStringLiteral("suggestion"), item.title, item.detail, item.prompt, false);
        }
    }
    // Sent after the record is in the store, so that a woken caller finds the brief through
    // todayBrief.
    emit briefGenerationEnded();
}

QCoro::Task<ProactiveOutcome> ProactiveService::refreshBrief(bool atLaunch)
{
    if (!m_switches.pushBriefing())
        co_return skipped(QStringLiteral("简报推送已关闭"));
    if (!m_switches.hasApiKey())
        co_return skipped(QStringLiteral("未配置模型"));
    if (!m_switches.aiConsent())
        co_return skipped(QStringLiteral("尚未同意 AI 数据共享"));
    // The periodic refresh tries again after a failed attempt; the launch does not repeat one.
    if (!atLaunch)
        allowAutomaticRetry();
    // Failures end here as an outcome with a reason, so the periodic caller needs no handler for
    // them.
    try {
        co_await generateBrief(false);
    } catch (const LLMError &e) {
        co_return skipped(QStringLiteral("简报生成失败："), e.errorDescription());
    } catch (const std::exception &e) {
        co_return skipped(QStringLiteral("简报生成失败："), QString::fromUtf8(e.what()));
    }
    // A normal return does not prove there is a brief: generateBrief also returns quietly when an
    // earlier automatic failure blocks it.
    const auto brief = todayBrief();
    if (!brief)
        co_return skipped(QStringLiteral("没有简报"));
    // One reading of the clock gives both the key and the comparison with 9:00, so the two cannot
    // fall on different days.
    const QDateTime now = m_clock.now();
    const Day today = Day::fromLocal(now);
    const QString key = QStringLiteral("brief:") + today.description();
    if (m_store.inboxItem(key))
        co_return skipped(QStringLiteral("今天已推送过"));

    ProactiveNotification request;
    request.identifier = key;
    request.title = localizedText(QStringLiteral("今日简报"));
    request.body = briefBody(*brief);
    request.prompt = localizedText(kBriefPromptForUser);
    // The offset is in minutes after midnight: 9 * 60 = 540.
    const QDateTime nine = today.localDate(9 * 60);
    // Before nine no inbox item is written. The check above therefore stays open, and a later call
    // replaces the pending request under the same identifier, picking up a regenerated brief. The
    // first call after nine then adds the item.
    if (now < nine) {
        request.at = nine;
        if (const auto failure = m_notifier.add(request))
            co_return skipped(QStringLiteral("简报通知没能安排："), *failure);
        // Recorded only once the notifier has accepted the request; after nine this key is what
        // suppresses a second notice.
        m_notifier.addScheduledKey(key);
        co_return ProactiveOutcome{ProactiveOutcome::Kind::scheduled, localizedText(QStringLiteral("今日简报 9:00"))};
    }
    const auto inboxId = addInboxItem(key, QStringLiteral("briefing"), localizedText(QStringLiteral("今日简报")),
                                      brief->headline, localizedText(kBriefPromptForUser), true);
    // Without its inbox item the brief is not delivered: the next tick tries again.
    if (!inboxId)
        co_return skipped(QStringLiteral("简报没能存入消息列表"));
    request.inboxId = *inboxId;
    // A launch after 9:00 finds the 9:00 notice already arranged; a running app that arranged it
    // has seen it delivered too, so neither posts a second one.
    if (!m_notifier.scheduledKeys().contains(key)) {
        if (const auto failure = m_notifier.add(request))
            co_return skipped(QStringLiteral("简报通知没能发送："), *failure);
    }
    Q_UNUSED(atLaunch);
    co_return ProactiveOutcome{ProactiveOutcome::Kind::pushed, localizedText(QStringLiteral("今日简报"))};
}

// Works on the store it is given and touches no member, since refreshCare runs it on a worker with
// a separate reader. Moods reach back 30 days, expenses to the first of the current month.
QList<Signal> ProactiveService::careSignalsOf(DataStore &store, const Day &today, double monthlyBudget)
{
    QList<QPair<Day, int>> moods;
    for (const auto &mood : store.moodsSince(today.adding(-30)))
        moods << QPair<Day, int>{Day::fromDayNumber(mood->date()), mood->score()};
    QList<Expense> expenses;
    for (const auto &expense : store.expensesSince(Day{today.year, today.month, 1}))
        expenses << Expense{expense->amount(), expense->category(), Day::fromDayNumber(expense->date())};
    const double spent = Expense::monthSummary(expenses, today.year, today.month).spent;
    QStringList overdue;
    for (const auto &goal : store.activeGoals()) {
        for (const auto &step : store.goalSteps(goal->id())) {
            const auto due = step->dueDay();
            // Strictly earlier than today: a step due today is not overdue yet, and a step without
            // a date never is.
            if (!step->done() && due && *due < today)
                overdue << goal->title() + QStringLiteral("：") + step->title();
        }
    }
    return briefingSignals(today, moods, overdue, spent, monthlyBudget);
}

// Force skips the once-a-day check and the wait for 20:00, but not the three switches.
QCoro::Task<ProactiveOutcome> ProactiveService::refreshCare(bool force)
{
    if (!m_switches.proactiveCare())
        co_return skipped(QStringLiteral("主动关怀已关闭"));
    if (!m_switches.hasApiKey())
        co_return skipped(QStringLiteral("未配置模型"));
    if (!m_switches.aiConsent())
        co_return skipped(QStringLiteral("尚未同意 AI 数据共享"));
    // Fixed before the waits, so the signals, the key and the 20:00 limit all belong to one day
    // however long the model takes.
    const Day today = m_clock.today();
    const QString dayKey = QStringLiteral("care:") + today.description();
    if (!force && (m_store.inboxItem(dayKey) || m_notifier.scheduledKeys().contains(dayKey)))
        co_return skipped(QStringLiteral("今天已经安排过"));
    // The signals and the prompt read much of a large store: both are read off the GUI thread.
    QFuture<QList<Signal>> signalling = m_store.readOffThread(
        [today, budget = m_switches.monthlyBudget()](DataStore &reader) { return careSignalsOf(reader, today, budget); });
    // The budget was read into the lambda on the calling thread, so the worker never touches the
    // preferences. After this wait result() returns at once instead of blocking.
    co_await signalling;
    const QList<Signal> found = signalling.result();
    if (found.isEmpty())
        co_return skipped(QStringLiteral("今天没有需要主动提起的事"));

    // The signal texts double as the query for the context, steering it towards what the message
    // will be about.
    QStringList texts;
    for (const Signal &s : found)
        texts << s.text;
    // Declared outside the try block because it is parsed after the handlers.
    ChatMessage reply;
    try {
        auto prompting = m_context.roundPrompt(texts.join(u' '));
        const QString prompt = co_await prompting;
        const QList<ChatMessage> request{ChatMessage::system(prompt), ChatMessage::user(carePushPrompt(found))};
        reply = co_await m_llm->complete(request, {});
    } catch (const LLMError &e) {
        // A failed request is not the model's decision: say what failed, and the next tick asks again.
        co_return skipped(QStringLiteral("关怀消息生成失败："), e.errorDescription());
    } catch (const std::exception &e) {
        co_return skipped(QStringLiteral("关怀消息生成失败："), QString::fromUtf8(e.what()));
    }
    const auto care = parseCarePush(reply.text());
    if (!care)
        co_return skipped(QStringLiteral("模型判断今天不打扰"));

    // Read again after the wait: a reply that arrives past 20:00 must go out now instead of being
    // arranged for an hour already gone.
    const QDateTime now = m_clock.now();
    ProactiveNotification notice;
    notice.title = care->title;
    notice.body = care->body;
    notice.prompt = care->prompt;
    const QDateTime eight = today.localDate(20 * 60);
    if (!force && now < eight) {
        // The plain day key as identifier lets a retry replace the pending request instead of
        // adding another.
        notice.identifier = dayKey;
        notice.at = eight;
        // Nothing is recorded for a notice the centre refused, so the next tick tries again.
        if (const auto failure = m_notifier.add(notice))
            co_return skipped(QStringLiteral("关怀通知没能安排："), *failure);
        // The key goes in only with the item saved, so that a failed save is tried again at the
        // next tick, whose request replaces this one.
        if (!m_store.inboxItem(dayKey)
            && !addInboxItem(dayKey, QStringLiteral("care"), care->title, care->body, care->prompt, false))
            co_return skipped(QStringLiteral("关怀消息没能存入消息列表"));
        m_notifier.addScheduledKey(dayKey);
        co_return ProactiveOutcome{ProactiveOutcome::Kind::scheduled, care->title + QStringLiteral(" · 20:00")};
    }
    // The first message of a day takes the plain key, which also stops later unforced calls that
    // day. A further forced one gets the seconds appended, as in care:<day>:1700000000.
    QString key = dayKey;
    if (m_store.inboxItem(key))
        key += QStringLiteral(":%1").arg(now.toSecsSinceEpoch());
    notice.identifier = key;
    // Still taken only when two forced calls fall in the same second; the existing item is then
    // kept and no second one is added.
    if (!m_store.inboxItem(key)) {
        const auto inboxId = addInboxItem(key, QStringLiteral("care"), care->title, care->body, care->prompt, false);
        if (!inboxId)
            co_return skipped(QStringLiteral("关怀消息没能存入消息列表"));
        // The item is saved before the notice is sent because the notice carries its number.
        notice.inboxId = *inboxId;
    }
    if (const auto failure = m_notifier.add(notice))
        co_return skipped(QStringLiteral("关怀通知没能发送："), *failure);
    co_return ProactiveOutcome{ProactiveOutcome::Kind::pushed, care->title};
}
