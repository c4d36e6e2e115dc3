/*
 * Declares a stored long-term memory from one field list and builds a new one from its values.
 */
#pragma once

#include "PersistentRecord.h"
#include "Uid.h"

#define MEMORY_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, content, setContent, Text, QString(), None) \
    F(QString, category, setCategory, Text, QString(), None) \
    F(int, importance, setImportance, Integer, 0, None) \
    F(QString, source, setSource, Text, QString(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), None)

// A long-term memory about the user. `category` is "preference", "fact", "health",
// "finance", "relation", "goal" or "other"; `source` is "chat" or "manual".
class Memory final : public PersistentRecord
{
    ONDRAVA_RECORD(Memory, MEMORY_FIELDS)
public:
    Memory(qint64 id, const QString &content, const QString &category, int importance, const QString &source,
           const QDateTime &createdAt, const QDateTime &updatedAt)
    {
        // Has to run before the initField calls: defaults written after them would replace the
        // arguments.
        initialiseDefaults();
        // The caller chooses `id`, which is declared Unique, but not the uid: building a memory
        // twice from the same arguments asks for a new uid each time.
        initField(f_uid, newUid());
        initField(f_id, id);
        initField(f_content, content);
        initField(f_category, category);
        initField(f_importance, importance);
        initField(f_source, source);
        initField(f_createdAt, createdAt);
        initField(f_updatedAt, updatedAt);
    }
};
