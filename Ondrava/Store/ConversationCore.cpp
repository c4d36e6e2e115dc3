/*
 * Passes conversation reads and writes to the store, records the outcome of each write and
 * announces changes by signal. A signal goes out only after the store call has returned, so
 * listeners see the outcome in lastError already up to date. Reads leave the last failure
 * untouched.
 */
#include "ConversationCore.h"

#include "DataStore.h"

ConversationCore::ConversationCore(ConversationStore &store, QObject *parent) : QObject(parent), m_store(store)
{
}

// Always returns false so that writers can end with `return failed()`. It asks the store for its
// latest write failure, so it belongs directly after the write that failed.
bool ConversationCore::failed()
{
    m_lastFailure = m_store.lastWriteFailure();
    m_lastError = DataStore::writeFailureText(m_lastFailure);
    return false;
}

void ConversationCore::succeeded()
{
    m_lastError.clear();
    m_lastFailure = StoreFailure::none;
}

QList<StoredMessage> ConversationCore::messages(qint64 conversationId)
{
    return m_store.messages(conversationId);
}

std::optional<StoredMessage> ConversationCore::message(qint64 id)
{
    return m_store.message(id);
}

std::optional<qint64> ConversationCore::append(const StoredMessage &message)
{
    const std::optional<qint64> id = m_store.appendMessage(message);
    if (!id) {
        failed();
        return std::nullopt;
    }
    succeeded();
    StoredMessage stored = message;
    // The caller's message does not carry the new row's number; listeners need it to find the row
    // later.
    stored.id = *id;
    emit rowAppended(stored);
    return id;
}

std::optional<ConversationCore::Kept> ConversationCore::keep(const StoredMessage &message)
{
    const std::optional<Kept> kept = m_store.keepMessage(message);
    // A row that was kept but not saved records a failure here and is still announced below, since
    // it exists as a pending row.
    if (!kept || !kept->saved)
        failed();
    else
        succeeded();
    if (!kept)
        return std::nullopt;
    StoredMessage stored = message;
    stored.id = kept->id;
    emit rowAppended(stored);
    return kept;
}

bool ConversationCore::update(const StoredMessage &message, std::optional<StoredMessage> *now)
{
    std::optional<StoredMessage> stored;
    const bool saved = m_store.updateMessage(message, stored);
    if (saved)
        succeeded();
    else
        failed();
    // The row as it now is, saved or pending: only the changeable fields took the message's values.
    if (stored)
        emit rowChanged(*stored);
    // Comes after the signal because the move empties `stored` of its contents.
    if (now)
        *now = std::move(stored);
    return saved;
}

bool ConversationCore::remove(qint64 id)
{
    // Read before deleting, as the signal needs the conversation's id and the row is gone
    // afterwards.
    const std::optional<StoredMessage> row = m_store.message(id);
    if (!row)
        return true;
    if (!m_store.deleteMessage(id))
        return failed();
    succeeded();
    emit rowRemoved(row->conversationId, id);
    return true;
}

std::optional<qint64> ConversationCore::createConversation(const QString &title)
{
    const std::optional<qint64> id = m_store.createConversation(title);
    if (!id) {
        failed();
        return std::nullopt;
    }
    succeeded();
    return id;
}

bool ConversationCore::deleteConversation(qint64 conversationId)
{
    if (!m_store.deleteConversation(conversationId))
        return failed();
    succeeded();
    // This one signal stands for the whole conversation; no rowRemoved is sent for its rows.
    emit conversationRemoved(conversationId);
    return true;
}

bool ConversationCore::setTitle(qint64 conversationId, const QString &title)
{
    if (!m_store.setConversationTitle(conversationId, title))
        return failed();
    succeeded();
    emit titleChanged(conversationId);
    return true;
}
