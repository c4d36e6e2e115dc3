#pragma once

#include "ConversationStore.h"
#include "StoredMessage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The one writer of conversations and their rows. The agent, the chat and the card intents
// store through it; the chat's list follows its signals instead of reading a conversation
// again after every change. Main thread only.
//
// A write answers whether it reached the store file; after a failure `lastError` says why in
// the user's words, for the interface to show.
class ConversationCore : public QObject
{
    Q_OBJECT
public:
    explicit ConversationCore(ConversationStore &store, QObject *parent = nullptr);

    QList<StoredMessage> messages(qint64 conversationId);
    std::optional<StoredMessage> message(qint64 id);

    // Stores the message as a new row and announces it with its number; none when it could
    // not be written (nothing of it is kept then): for what the user gets back when unsaved.
    std::optional<qint64> append(const StoredMessage &message);
    using Kept = ConversationStore::KeptRow;
    // Stores the message as a new row and announces it, also when the save failed: the row then
    // stays pending and reaches the file with the next save that succeeds. None only when it
    // could not be numbered (nothing of it is kept then).
    std::optional<Kept> keep(const StoredMessage &message);
    // Writes the changeable fields of the row with the message's id and announces the row as it
    // now is (also into `now`, when given). False when the save failed (the change stays
    // pending for the next save).
    bool update(const StoredMessage &message, std::optional<StoredMessage> *now = nullptr);
    // The rows still marked as drafts, oldest first.
    QList<StoredMessage> drafts() { return m_store.draftMessages(); }
    // Deletes one row; true when there was nothing to delete.
    bool remove(qint64 id);
    // A new conversation with that title; none when it could not be written.
    std::optional<qint64> createConversation(const QString &title = kNewConversationTitle);
    bool deleteConversation(qint64 conversationId);
    // Sets a conversation's title; false when it is gone or the save failed.
    bool setTitle(qint64 conversationId, const QString &title);

    // The last failure in the user's words.
    QString lastError() const { return m_lastError; }
    StoreFailure lastFailure() const { return m_lastFailure; }

signals:
    void rowAppended(const StoredMessage &row);
    void rowChanged(const StoredMessage &row);
    void rowRemoved(qint64 conversationId, qint64 id);
    void conversationRemoved(qint64 conversationId);
    void titleChanged(qint64 conversationId);

private:
    bool failed();

    void succeeded();

    ConversationStore &m_store;
    QString m_lastError;
    StoreFailure m_lastFailure = StoreFailure::none;
};
