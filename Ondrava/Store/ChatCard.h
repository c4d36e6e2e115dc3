#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The card a tool leaves for the chat and the chat stores with the message, as JSON in `cardJSON`.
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
    // A stored card, also one written in the tools' older form (suggestions as plain texts,
    // each read as a question).
    static std::optional<ChatCard> fromStored(const std::optional<QString> &text);
    QString whenText() const;

    bool operator==(const ChatCard &) const = default;
};

// A tool leaves at most one card here; a later assignment replaces an earlier one.
// Made empty by the caller for each run.
struct CardSink
{
    std::optional<ChatCard> card;
};

} // namespace chatcard

using chatcard::CardSink;
using chatcard::ChatCard;

// The JSON text stored in a message's cardJSON.
inline QString chatCardJSONText(const ChatCard &card)
{
    return card.jsonText();
}
std::optional<ChatCard> chatCardFromJSONText(const std::optional<QString> &text);
