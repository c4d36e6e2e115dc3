/*
 * Describes a logged action as one field table, from which ONDRAVA_RECORD sets up the class, and
 * fills those fields from an ActionLog on construction.
 */
#pragma once

#include "ActionLog.h"
#include "PersistentRecord.h"

// A field added here also needs an initField call in the constructor, or new records keep its
// default.
#define ACTION_LOG_RECORD_FIELDS(F) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, tool, setTool, Text, QString(), None) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QString, args, setArgs, Text, QString(), None) \
    F(QString, result, setResult, Text, QString(), None) \
    F(QString, status, setStatus, Text, QString(), None) \
    F(qint64, conversationId, setConversationId, Integer, 0, None) \
    F(QDateTime, at, setAt, Time, QVariant(), Indexed)

// One logged action; stays on this device (no uid) and never changes afterwards.
class ActionLogRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(ActionLogRecord, ACTION_LOG_RECORD_FIELDS)
public:
    ActionLogRecord(qint64 id, const ActionLog &log)
    {
        // Defaults go in first, so that the log's values are written last.
        initialiseDefaults();
        initField(f_id, id);
        initField(f_tool, log.tool);
        initField(f_title, log.title);
        initField(f_args, log.args);
        initField(f_result, log.result);
        initField(f_status, log.status);
        initField(f_conversationId, log.conversationId);
        // The time is that of building the record, in UTC, so it does not depend on the device's
        // time zone.
        initField(f_at, QDateTime::currentDateTimeUtc());
    }
};
