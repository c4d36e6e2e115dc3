#pragma once

#include "PersistentRecord.h"
#include "Uid.h"

#define CONVERSATION_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), IndexedThenId)

// The title of a conversation until its first exchange names it. Stored as it is; the
// interface shows it in its own language.
inline const QString kNewConversationTitle = QStringLiteral("新对话");
inline bool isUntitledConversation(const QString &title)
{
    return title == kNewConversationTitle;
}

// One chat conversation; its rows are the MessageRecords whose conversationId is its id.
class Conversation final : public PersistentRecord
{
    ONDRAVA_RECORD(Conversation, CONVERSATION_FIELDS)
public:
    Conversation(qint64 id, const QString &title, const QDateTime &createdAt, const QDateTime &updatedAt)
    {
        initialiseDefaults();
        initField(f_uid, newUid());
        initField(f_id, id);
        initField(f_title, title);
        initField(f_createdAt, createdAt);
        initField(f_updatedAt, updatedAt);
    }
};
