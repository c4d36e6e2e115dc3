#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The one chat card format: what tools fill and messages store as JSON in `cardJSON`.
// Kept in its own namespace because the tool layer has an older, narrower card type.
namespace chatcard {

struct Suggestion
{
    QString label;
    QString kind;
    std::optional<QString> prompt;
    std::optional<QString> date;
    std::optional<QString> reminderTitle;
    std::optional<qint64> period;

    bool operator==(const Suggestion &) const = default;
};

enum class CardAction {
    turnOff, turnOn, complete, postpone, delete_, open, reveal, copyNumber, viewPhoto, sharePhoto,
    revealSecret, copySecret, dial
};

QString rawValue(CardAction action);
std::optional<CardAction> cardActionFromRaw(const QString &raw);

struct ChatCard
{
    QString type;
    std::optional<qint64> id;
    QString title;
    std::optional<QString> date;
    std::optional<QString> time;
    std::optional<double> amount;
    std::optional<QString> category;
    std::optional<QString> note;
    std::optional<qint64> startMillis;
    std::optional<QString> ref;
    QString state = QStringLiteral("active");
    std::vector<Suggestion> suggestions;
    bool suggestionsUsed = false;
    std::optional<QString> owner;
    std::optional<QString> masked;
    bool hasImage = false;

    // "{}" when the card cannot be encoded (a non-finite amount).
    QString jsonText() const;
    static std::optional<ChatCard> fromJSON(const std::optional<QString> &text);
    QString whenText() const;

    bool operator==(const ChatCard &) const = default;
};

// A tool leaves at most one card here; a later assignment replaces an earlier one.
struct CardSink
{
    std::optional<ChatCard> card;
};

QString cardAmountText(double amount);

// The Chinese record of a tap on a card, "[卡片操作] " and one sentence about the user. `card` is
// the card as it was when the user acted; `updated`, the card the action returned, gives
// only the new time of a postponed reminder.
QString cardEventLine(const ChatCard &card, CardAction action, const std::optional<ChatCard> &updated);
// The record of a picked chip; none for kinds that leave no line ("ask" and unknown kinds).
std::optional<QString> cardActionLine(const ChatCard &card, const Suggestion &suggestion);

} // namespace chatcard
