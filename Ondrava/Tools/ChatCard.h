#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The card a tool leaves for the chat; the chat stores it with the tool message.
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
    QStringList suggestions;
    bool suggestionsUsed = false;
    std::optional<QString> owner;
    std::optional<QString> masked;
    bool hasImage = false;

    friend bool operator==(const ChatCard &, const ChatCard &) = default;
};

// Made empty by the caller for each run; a later card replaces an earlier one.
struct CardSink
{
    std::optional<ChatCard> card;
};
