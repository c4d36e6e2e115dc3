#pragma once

#include "PersistentRecord.h"

#define NOTE_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, title, setTitle, Text, QString(), Searched) \
    F(QString, content, setContent, Text, QString(), Searched) \
    F(QString, tags, setTags, Text, QString(), None) \
    F(bool, pinned, setPinned, Boolean, false, None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), IndexedThenId)

// One note; `tags` are joined with "," and nothing else.
class Note final : public PersistentRecord
{
    // The pinned notes newest first, as the list starts, without sorting them.
    ONDRAVA_RECORD_INDEXED(Note, NOTE_FIELDS,
                           QStringList{QStringLiteral("pinned"), QStringLiteral("updatedAt"), QStringLiteral("id")})
public:
    Note(qint64 id, const QString &title, const QString &content, const QString &tags, bool pinned,
         const QDateTime &createdAt, const QDateTime &updatedAt);
};
