#pragma once

#include "Conversation.h"
#include "StoreFailure.h"
#include "StoredMessage.h"

#include <QList>

#include <optional>

// Where the agent and the chat keep conversations, in the agent's own message value.
// Writes answer whether they reached the store file, so nothing unwritten passes for saved.
class ConversationStore
{
public:
    virtual ~ConversationStore() = default;

    // The conversation's rows, ascending by id; empty when there are none.
    virtual QList<StoredMessage> messages(qint64 conversationId) = 0;
    virtual std::optional<StoredMessage> message(qint64 id) = 0;
    // Writes the changeable fields onto the row with the message's id and saves. False when the
    // save failed; the change then stays pending and goes out with the next save. `after` gets
    // the row as it now is, saved or pending (none when there is no such row).
    virtual bool updateMessage(const StoredMessage &message, std::optional<StoredMessage> &after) = 0;
    // Stores the message as a new row (its own id is ignored) and returns the row's number;
    // none when the row could not be written, in which case the store holds no trace of it.
    virtual std::optional<qint64> appendMessage(const StoredMessage &message) = 0;
    // A row kept in the store: its number, and whether it reached the file.
    struct KeptRow
    {
        qint64 id = 0;
        bool saved = false;
    };
    // Stores the message as a new row that stays in the store when the save fails, written by
    // the next save that succeeds; none only when no record number could be had.
    virtual std::optional<KeptRow> keepMessage(const StoredMessage &message) = 0;
    // The rows still marked as drafts, oldest first.
    virtual QList<StoredMessage> draftMessages() = 0;
    // A new conversation (untitled unless a title is given); none when it could not be written.
    virtual std::optional<qint64> createConversation(const QString &title = kNewConversationTitle) = 0;
    // Deletes the conversation and its rows. False when the save failed (the deletion stays pending).
    virtual bool deleteConversation(qint64 conversationId) = 0;
    // Deletes one row; true when there was nothing to delete.
    virtual bool deleteMessage(qint64 id) = 0;
    // False when the conversation is gone or the save failed.
    virtual bool setConversationTitle(qint64 conversationId, const QString &title) = 0;
    // The store's text for the last failed write; empty when none failed.
    virtual QString lastWriteError() const = 0;
    virtual StoreFailure lastWriteFailure() const = 0;
};
