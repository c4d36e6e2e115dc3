#pragma once

#include "CardActions.h"
#include "ChatCard.h"
#include "Day.h"
#include "StoredMessage.h"

#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChatViewModel;
struct ChatDeps;

// The taps on the chat's cards. A button carries out its action on the record; a follow-up
// suggestion settles a plan's period, sets a reminder, asks a question or opens the record.
// Each stores the card as it now is and records the tap as an "event" row; both are refused
// while a reply runs.
class ChatCardTaps : public QObject
{
public:
    explicit ChatCardTaps(ChatViewModel &chat);

    void perform(qint64 messageId, const QString &action);
    void perform(const StoredMessage &message, chatcard::CardAction action);
    // `edit` opens the record's editor for an "edit" suggestion.
    void follow(qint64 messageId, int index, const std::function<void(const chatcard::ChatCard &)> &edit);
    void follow(const StoredMessage &message, const chatcard::Suggestion &suggestion,
                const std::function<void(const chatcard::ChatCard &)> &edit);
    // An "edit" suggestion asks the chat to open the card's record.
    void follow(qint64 messageId, int index);

private:
    const ChatDeps &deps() const;
    void toast(const QString &text) const;
    Day today() const;
    std::optional<StoredMessage> messageNumbered(qint64 id) const;
    QCoro::Task<> runCardAction(StoredMessage message, chatcard::ChatCard card, chatcard::CardAction action);
    bool settleRepayment(StoredMessage &message, chatcard::ChatCard &card, const chatcard::Suggestion &suggestion);
    void appendEvent(qint64 conversation, const QString &line);

    ChatViewModel &m_chat;
    // Messages whose suggestion is being carried out: a second tap waits for the first.
    QSet<qint64> m_inFlight;
};
