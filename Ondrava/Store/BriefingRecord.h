#pragma once

#include "Day.h"
#include "PersistentRecord.h"

#define BRIEFING_RECORD_FIELDS(F) \
    F(qint64, date, setDate, Integer, 0, Unique) \
    F(QString, content, setContent, Text, QString(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None)

// The daily briefing of one day (its JSON text in `content`); one per day, stays on this device.
class BriefingRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(BriefingRecord, BRIEFING_RECORD_FIELDS)
public:
    BriefingRecord(const Day &day, const QString &content)
    {
        initialiseDefaults();
        initField(f_date, day.dayNumber());
        initField(f_content, content);
        initField(f_createdAt, QDateTime::currentDateTimeUtc());
    }
};
