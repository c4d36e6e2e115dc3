/*
 * Stores a mood check-in through a single field list that gives each column its getter, setter,
 * type, default and index. The day is kept as a whole number, and day() turns it back into a Day.
 */
#pragma once

#include "Day.h"
#include "PersistentRecord.h"

#define MOOD_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(int, score, setScore, Integer, 0, None) \
    F(QString, note, setNote, Text, QString(), None) \
    F(qint64, date, setDate, Integer, 0, Indexed) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None)

// One mood check-in: a score from 1 (lowest) to 5 (best) on a day number.
class MoodRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(MoodRecord, MOOD_RECORD_FIELDS)
public:
    MoodRecord(qint64 id, int score, const QString &note, const Day &date, const QDateTime &createdAt);

    Day day() const { return Day::fromDayNumber(date()); }
};
