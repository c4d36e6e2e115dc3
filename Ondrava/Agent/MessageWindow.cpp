#include "MessageWindow.h"

#include "DataStore.h"

namespace MessageWindow {

QList<StoredMessage> forRound(DataStore &store, qint64 conversationId, int window)
{
    // Errors and pending calls are left out of the history: a tail a little longer than the
    // window nearly always holds enough of the rest, and is checked below.
    const int tail = window + 24;
    // Read newest first along the record numbers, so that the read stops after the tail: the
    // second alternative (never true) keeps SQLite from sorting the whole conversation instead.
    const auto inConversation = MessageRecord::q(MessageRecord::f_conversationId) == conversationId;
    const auto rows = store.fetch<MessageRecord>(
        FetchDescriptor{inConversation || (inConversation && MessageRecord::q(MessageRecord::f_role).isNull()),
                        {MessageRecord::q(MessageRecord::f_id).descending()}, tail, 0});
    QList<StoredMessage> out;
    out.reserve(rows.size());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        out << (*it)->storedMessage();
    if (rows.size() < tail)
        return out;
    int kept = 0;
    bool hasUser = false;
    for (const StoredMessage &m : out) {
        if (!m.error && !m.hasStatus(ToolStatus::pending))
            ++kept;
        hasUser = hasUser || m.is(MessageRole::user);
    }
    if (kept > window && hasUser)
        return out;
    return store.messages(conversationId);
}

QList<StoredMessage> pendingCalls(DataStore &store, qint64 conversationId)
{
    QList<StoredMessage> out;
    const auto rows = store.all<MessageRecord>(MessageRecord::q(MessageRecord::f_conversationId) == conversationId
                                                   && MessageRecord::q(MessageRecord::f_toolStatus) == storedValue(ToolStatus::pending),
                                               {MessageRecord::q(MessageRecord::f_id).ascending()});
    for (const auto &row : rows) {
        if (messageRoleOf(row->role()) == MessageRole::tool)
            out << row->storedMessage();
    }
    return out;
}

} // namespace MessageWindow
