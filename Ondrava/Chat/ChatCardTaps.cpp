/*
 * Turns taps on a chat card into changes of records, stored cards and event rows. Both entry
 * points, perform for action buttons and follow for suggestions, look up the message, refuse with
 * a toast while the chat is busy, do the work, then store the changed card and append an event
 * line. Button actions run as a coroutine that may resume after this object has gone, whereas
 * suggestions finish within the call. A suggestion can be used once: the card's suggestionsUsed
 * flag records that, and m_inFlight covers the time until it is set.
 */
#include "ChatCardTaps.h"

#include "CardEventLines.h"
#include "CardSuggestions.h"
#include "ChatViewModel.h"
#include "ReplyTexts.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "PlanRules.h"

#include <QPointer>
#include <QScopeGuard>

using chatcard::CardAction;
using chatcard::Suggestion;

namespace {

QString busyText()
{
    return localizedText(QStringLiteral("稍等，岚朵还在处理上一条消息"));
}

} // namespace

ChatCardTaps::ChatCardTaps(ChatViewModel &chat) : QObject(&chat), m_chat(chat) {}

const ChatDeps &ChatCardTaps::deps() const
{
    return m_chat.m_deps;
}

void ChatCardTaps::toast(const QString &text) const
{
    if (deps().toast)
        deps().toast(text);
}

Day ChatCardTaps::today() const
{
    // Dates count from the day the chat's dependencies supply, with the system's local date as the
    // fallback.
    return deps().today ? deps().today() : Day::fromLocal(QDateTime::currentDateTime());
}

std::optional<StoredMessage> ChatCardTaps::messageNumbered(qint64 id) const
{
    // The loaded rows come first because they are at hand; the store is asked only for a message
    // outside them, and without a store the result is empty.
    for (const StoredMessage &m : m_chat.m_messages) {
        if (m.id == id)
            return m;
    }
    return deps().store ? deps().store->message(id) : std::nullopt;
}

void ChatCardTaps::appendEvent(qint64 conversation, const QString &line)
{
    StoredMessage event;
    event.conversationId = conversation;
    event.setKind(MessageRole::event);
    event.content = line;
    event.createdAt = QDateTime::currentDateTime();
    deps().store->conversations().keep(event);
}

void ChatCardTaps::perform(qint64 messageId, const QString &action)
{
    // An action name that does not parse, or an id found nowhere, ends the tap without a toast.
    const auto parsed = chatcard::cardActionFromRaw(action);
    const auto message = messageNumbered(messageId);
    if (parsed && message)
        perform(*message, *parsed);
}

void ChatCardTaps::perform(const StoredMessage &message, CardAction action)
{
    if (m_chat.busy()) {
        toast(busyText());
        return;
    }
    const auto card = m_chat.m_cards.constFind(message.id);
    if (card == m_chat.m_cards.constEnd() || !deps().cardActions)
        return;
    runCardAction(message, *card, action);
}

// Message and card are taken by value: the coroutine's frame must own them, since the caller's
// references may be gone once it resumes.
QCoro::Task<> ChatCardTaps::runCardAction(StoredMessage message, chatcard::ChatCard card, CardAction action)
{
    QPointer<ChatCardTaps> self(this);
    // This shared pointer keeps the actions object alive while its task is awaited, even if this
    // object goes meanwhile.
    std::shared_ptr<CardActions> actions = deps().cardActions;
    const CardActionOutcome outcome = co_await actions->run(card, action);
    // Nothing of this object, deps() included, may be touched after the await until this check has
    // passed.
    if (!self)
        co_return;
    if (const auto *failure = std::get_if<QString>(&outcome)) {
        toast(*failure);
        // The record may have gone: the card shows it.
        if (const auto stored = deps().store->conversations().message(message.id))
            m_chat.rowChanged(*stored);
        co_return;
    }
    const chatcard::ChatCard &updated = std::get<chatcard::ChatCard>(outcome);
    message.cardJSON = updated.jsonText();
    deps().store->conversations().update(message);
    // The event line gets the card from before the action as well as the updated one, so `card`
    // must stay unchanged up to here.
    appendEvent(message.conversationId, chatcard::cardEventLine(card, action, updated));
}

void ChatCardTaps::follow(qint64 messageId, int index, const std::function<void(const chatcard::ChatCard &)> &edit)
{
    const auto message = messageNumbered(messageId);
    if (!message)
        return;
    const auto card = chatCardFromJSONText(message->cardJSON);
    // The index comes from the view, so it is checked against the suggestions decoded here: with
    // three of them, 0 to 2 pass and -1 or 3 is ignored.
    if (!card || index < 0 || index >= int(card->suggestions.size()))
        return;
    follow(*message, card->suggestions.at(index), edit);
}

void ChatCardTaps::follow(const StoredMessage &given, const Suggestion &suggestion,
                               const std::function<void(const chatcard::ChatCard &)> &edit)
{
    if (m_chat.busy()) {
        toast(busyText());
        return;
    }
    // This method never suspends, so a second call for the same message can only arrive from
    // inside one of the calls made below.
    if (m_inFlight.contains(given.id))
        return;
    m_inFlight.insert(given.id);
    // The guard keeps the id by value, as `given` is a reference that might not outlast the calls
    // below.
    const qint64 key = given.id;
    QPointer<ChatCardTaps> self(this);
    // Every way out lets the message's suggestions be tapped again.
    const auto release = qScopeGuard([self, key] {
        if (self)
            self->m_inFlight.remove(key);
    });

    // The caller's copy may be older than the loaded row. Taking the row from the list lets the
    // suggestionsUsed check see a use stored since that copy was made.
    StoredMessage message = given;
    for (const StoredMessage &m : m_chat.m_messages) {
        if (m.id == given.id)
            message = m;
    }
    auto decoded = chatCardFromJSONText(message.cardJSON);
    if (!decoded || decoded->suggestionsUsed)
        return;
    chatcard::ChatCard card = *decoded;
    const QString language = currentLanguage();

    if (suggestion.kind == u"paid" || suggestion.kind == u"snooze") {
        // settleRepayment shows its own toasts and stores the card itself, so a refusal leaves
        // without an event row.
        if (!settleRepayment(message, card, suggestion))
            return;
    } else if (suggestion.kind == u"remind") {
        const auto day = Day::parse(suggestion.date, today());
        if (!day) {
            toast(localizedText(QStringLiteral("提醒日期无效")));
            return;
        }
        // The label stands in for a missing reminder title, but the toast below names the title
        // only when the suggestion brought its own.
        const QString title = reminderTitleText(suggestion.reminderTitle.value_or(suggestion.label), language);
        if (deps().cardActions && !deps().cardActions->addReminder(title, *day)) {
            toast(localizedText(QStringLiteral("操作失败")));
            return;
        }
        toast(localizedText(QStringLiteral("已设提醒：%1 %2"))
                  .arg(monthDayText(day->month, day->day, language), suggestion.reminderTitle ? title : QString()));
    }

    // The kinds "ask" and "edit" have done nothing yet. Their card is marked as used and stored
    // before the question is sent or the editor opens.
    card.suggestionsUsed = true;
    message.cardJSON = card.jsonText();
    deps().store->conversations().update(message);
    if (const auto line = chatcard::cardActionLine(card, suggestion))
        appendEvent(message.conversationId, *line);

    if (suggestion.kind == u"ask")
        m_chat.sendImpl(suggestionPrompt(card, suggestion, today(), language), std::nullopt, false);
    else if (suggestion.kind == u"edit" && edit)
        edit(card);
}

// Returns true only when the plan has taken the change. The card is stored as used before the plan
// is touched, and an exception from the plan puts the earlier card back.
bool ChatCardTaps::settleRepayment(StoredMessage &message, chatcard::ChatCard &card, const Suggestion &suggestion)
{
    if (!card.id || !deps().plans) {
        toast(localizedText(QStringLiteral("操作失败")));
        return false;
    }
    // This copy is what the failure branch restores, so it must be taken before the flag changes.
    const StoredMessage before = message;
    card.suggestionsUsed = true;
    message.cardJSON = card.jsonText();
    deps().store->conversations().update(message);

    const Day now = today();
    bool failed = false;
    try {
        if (suggestion.kind == u"snooze") {
            const Day until = snoozeUntil(suggestion.date, now);
            PlanEntry entry;
            entry.type = QStringLiteral("snooze");
            entry.date = now;
            entry.period = suggestion.period ? std::optional<int>(int(*suggestion.period)) : std::nullopt;
            entry.data = {{QStringLiteral("until"), JSON(planDayText(until))}};
            deps().plans->addEntry(*card.id, entry, now);
        } else if (!deps().plans->markPaid(*card.id, suggestion.period ? std::optional<int>(int(*suggestion.period)) : std::nullopt, now)) {
            // False from markPaid is not treated as a failure: the period is already on record, so
            // the card stays marked as used.
            toast(localizedText(QStringLiteral("这一期已经记过了")));
            return false;
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        deps().store->conversations().update(before);
        message = before;
        toast(localizedText(QStringLiteral("操作失败")));
        return false;
    }
    toast(localizedText(suggestion.kind == u"snooze" ? QStringLiteral("明天再提醒你") : QStringLiteral("已标记为已还")));
    return true;
}

void ChatCardTaps::follow(qint64 messageId, int index)
{
    // A document or person is opened only if the store still has it. A reminder card without an id
    // sends an empty QVariant, and other card types open nothing.
    follow(messageId, index, [this](const chatcard::ChatCard &card) {
        if (card.type == u"document" && card.id && deps().store->document(*card.id))
            emit m_chat.openRequested(QStringLiteral("doc"), *card.id);
        else if (card.type == u"person" && card.id && deps().store->person(*card.id))
            emit m_chat.openRequested(QStringLiteral("person"), *card.id);
        else if (card.type == u"reminder")
            emit m_chat.openRequested(QStringLiteral("reminders"), card.id ? QVariant(*card.id) : QVariant());
    });
}
