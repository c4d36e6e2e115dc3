#include "MessageWindow.h"

#include "DataStore.h"

#include <algorithm>
#include <optional>

namespace MessageWindow {

namespace {

// Up to `count` messages of the conversation older than `before` (all when none), newest
// first. The conversation's index holds its rows in id order, so the read stops after them
// instead of sorting the whole conversation.
QList<std::shared_ptr<MessageRecord>> newestRows(DataStore &store, qint64 conversationId, std::optional<qint64> before,
                                                 int count)
{
    Predicate inConversation = MessageRecord::q(MessageRecord::f_conversationId) == conversationId;
    if (before)
        inConversation = inConversation && MessageRecord::q(MessageRecord::f_id) < *before;
    return store.fetch<MessageRecord>(FetchDescriptor{inConversation, {MessageRecord::q(MessageRecord::f_id).descending()}, count, 0});
}

// Whether the row is still its conversation's newest: its number alone is read, from the
// conversation's index.
bool isNewest(DataStore &store, const StoredMessage &row)
{
    QList<qint64> numbers;
    const bool read = store.context().visitWhile<MessageRecord>(
        {MessageRecord::f_id},
        FetchDescriptor{MessageRecord::q(MessageRecord::f_conversationId) == row.conversationId
                            && MessageRecord::q(MessageRecord::f_id) >= row.id,
                        {MessageRecord::q(MessageRecord::f_id).descending()}, 2, 0},
        [&numbers](const QVariantList &values) {
            numbers << values.at(0).toLongLong();
            return true;
        });
    return read && numbers == QList<qint64>{row.id};
}

} // namespace

QList<StoredMessage> newestUntil(DataStore &store, qint64 conversationId,
                                 const std::function<bool(const QList<StoredMessage> &newestFirst)> &enough,
                                 const std::optional<StoredMessage> &newest, int page)
{
    QList<StoredMessage> out;
    std::optional<qint64> before;
    if (newest && newest->id > 0 && newest->conversationId == conversationId && isNewest(store, *newest)) {
        out << *newest;
        before = newest->id;
        if (enough(out))
            return out;
    }
    for (;;) {
        const auto rows = newestRows(store, conversationId, before, page);
        for (const auto &row : rows)
            out << row->storedMessage();
        if (rows.size() < page || enough(out))
            break;
        before = rows.back()->id();
    }
    std::reverse(out.begin(), out.end());
    return out;
}

QList<StoredMessage> forRound(DataStore &store, qint64 conversationId, int window)
{
    // Errors and pending calls are left out of the history: a page a little longer than the
    // window nearly always holds enough of the rest; when it does not, older pages follow.
    return newestUntil(
        store, conversationId,
        [window](const QList<StoredMessage> &newestFirst) {
            int kept = 0;
            bool hasUser = false;
            for (const StoredMessage &m : newestFirst) {
                if (!m.error && !m.hasStatus(ToolStatus::pending))
                    ++kept;
                hasUser = hasUser || m.is(MessageRole::user);
            }
            return kept > window && hasUser;
        },
        std::nullopt, window + 24);
}

std::optional<StoredMessage> firstOfRole(DataStore &store, qint64 conversationId, MessageRole role)
{
    const auto rows = store.fetch<MessageRecord>(
        FetchDescriptor{MessageRecord::q(MessageRecord::f_conversationId) == conversationId
                            && MessageRecord::q(MessageRecord::f_role) == storedValue(role),
                        {MessageRecord::q(MessageRecord::f_id).ascending()}, 1, 0});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first()->storedMessage();
}

QList<StoredMessage> latest(DataStore &store, qint64 conversationId, int count)
{
    const auto rows = newestRows(store, conversationId, std::nullopt, count);
    QList<StoredMessage> out;
    out.reserve(rows.size());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        out << (*it)->storedMessage();
    return out;
}

QList<StoredMessage> pendingCalls(DataStore &store, qint64 conversationId)
{
    QList<StoredMessage> out;
    // Asked by status alone, so that SQLite reads the few pending rows of every conversation
    // through the status index rather than every row of this one.
    const auto rows = store.all<MessageRecord>(MessageRecord::q(MessageRecord::f_toolStatus) == storedValue(ToolStatus::pending),
                                               {MessageRecord::q(MessageRecord::f_id).ascending()});
    for (const auto &row : rows) {
        if (row->conversationId() == conversationId && messageRoleOf(row->role()) == MessageRole::tool)
            out << row->storedMessage();
    }
    return out;
}

} // namespace MessageWindow
