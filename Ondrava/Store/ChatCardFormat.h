#pragma once

#include "ChatCard.h"

#include <QString>

#include <optional>

// What the chat does with the tools' card: the actions behind its buttons and the lines that
// record them.
namespace chatcard {

enum class CardAction {
    turnOff, turnOn, complete, postpone, delete_, open, reveal, copyNumber, viewPhoto, sharePhoto,
    revealSecret, copySecret, dial
};

QString rawValue(CardAction action);
std::optional<CardAction> cardActionFromRaw(const QString &raw);

QString cardAmountText(double amount);

// The Chinese record of a tap on a card, "[卡片操作] " and one sentence about the user. `card` is
// the card as it was when the user acted; `updated`, the card the action returned, gives
// only the new time of a postponed reminder.
QString cardEventLine(const ChatCard &card, CardAction action, const std::optional<ChatCard> &updated);
// The record of a picked chip; none for kinds that leave no line ("ask" and unknown kinds).
std::optional<QString> cardActionLine(const ChatCard &card, const Suggestion &suggestion);

} // namespace chatcard
