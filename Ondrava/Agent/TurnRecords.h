#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// One chat message as the agent stores and replays it.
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

    // The attached images, without references to images that have not arrived through sync.
    QStringList images() const;
    void setImages(const QStringList &names);

    bool operator==(const StoredMessage &) const = default;
};

// One row of the audit log of tool actions.
struct ActionLog
{
    QString tool;
    QString title;
    QString args;
    QString result;
    QString status;
    qint64 conversationId = 0;

    bool operator==(const ActionLog &) const = default;
};

// Where the agent and the chat keep conversations. The record store implements it.
class AgentStore
{
public:
    virtual ~AgentStore() = default;

    virtual QList<StoredMessage> messages(qint64 conversationId) = 0;
    virtual std::optional<StoredMessage> message(qint64 id) = 0;
    // Stores a new row (the message's own id is ignored) and returns its number.
    virtual qint64 appendMessage(const StoredMessage &message) = 0;
    // Overwrites content, toolStatus, toolTitle, error, imagePath, cardJSON and extraImages.
    virtual void updateMessage(const StoredMessage &message) = 0;
    virtual void deleteMessage(qint64 id) = 0;
    virtual void logAction(const ActionLog &entry) = 0;

    virtual qint64 createConversation() = 0;
    virtual void deleteConversation(qint64 id) = 0;
    // Conversation numbers, most recently updated first.
    virtual QList<qint64> conversationsByUpdate() = 0;
    virtual std::optional<QString> conversationTitle(qint64 id) = 0;
    virtual void setConversationTitle(qint64 id, const QString &title) = 0;
};

inline const QString kNewConversationTitle = QStringLiteral("新对话");
