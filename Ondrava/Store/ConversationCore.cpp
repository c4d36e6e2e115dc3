#include "ConversationCore.h"

ConversationCore::ConversationCore(ConversationStore &store, QObject *parent) : QObject(parent), m_store(store)
{
}

bool ConversationCore::failed()
{
    m_lastError = m_store.lastWriteError();
    if (m_lastError.isEmpty())
        m_lastError = tr("记录库没能写入");
    return false;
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
    m_lastError.clear();
    StoredMessage stored = message;
    stored.id = *id;
    emit rowAppended(stored);
    return id;
}

bool ConversationCore::update(const StoredMessage &message)
{
    if (!m_store.updateMessage(message))
        return failed();
    m_lastError.clear();
    // The row as stored: only the changeable fields took the message's values.
    if (const auto stored = m_store.message(message.id))
        emit rowChanged(*stored);
    return true;
}

bool ConversationCore::remove(qint64 id)
{
    const std::optional<StoredMessage> row = m_store.message(id);
    if (!row)
        return true;
    if (!m_store.deleteMessage(id))
        return failed();
    m_lastError.clear();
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
    m_lastError.clear();
    return id;
}

bool ConversationCore::deleteConversation(qint64 conversationId)
{
    if (!m_store.deleteConversation(conversationId))
        return failed();
    m_lastError.clear();
    emit conversationRemoved(conversationId);
    return true;
}

bool ConversationCore::setTitle(qint64 conversationId, const QString &title)
{
    if (!m_store.setConversationTitle(conversationId, title))
        return failed();
    m_lastError.clear();
    emit titleChanged(conversationId);
    return true;
}
