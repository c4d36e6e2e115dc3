#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The most images one message carries.
inline constexpr int kMaxMessageImages = 9;

// One row of a conversation as the agent stores and replays it. `role` is "user",
// "assistant", "tool", or one of the chat's own rows "card", "event" and "intent";
// `toolStatus` is "pending", "approved", "rejected", "denied" or "failed".
struct StoredMessage
{
    qint64 id = 0;
    qint64 conversationId = 0;
    QString role;
    QString content;
    std::optional<QString> imagePath;
    std::optional<QString> toolCallsJSON;
    std::optional<QString> toolCallId;
    std::optional<QString> toolName;
    std::optional<QString> toolArgs;
    std::optional<QString> toolTitle;
    std::optional<QString> toolStatus;
    std::optional<QString> error;
    QDateTime createdAt;
    std::optional<QString> cardJSON;
    QStringList extraImages;

    friend bool operator==(const StoredMessage &, const StoredMessage &) = default;
};

Q_DECLARE_METATYPE(StoredMessage)
