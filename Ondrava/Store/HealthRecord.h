/*
 * Defines the record of one health measurement: a kind, one or two numbers and the unit kept with
 * them.
 */
#pragma once

#include "PersistentRecord.h"

// value2 is optional, so a missing second number stays distinct from zero; a blood pressure of
// 120/80 has value 120 and value2 80.
#define HEALTH_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, kind, setKind, Text, QString(), None) \
    F(double, value, setValue, Real, 0.0, None) \
    F(std::optional<double>, value2, setValue2, OptionalReal, QVariant(), None) \
    F(QString, unit, setUnit, Text, QString(), None) \
    F(QString, note, setNote, Text, QString(), None) \
    F(QDateTime, at, setAt, Time, QVariant(), Indexed)

// One health measurement; `value2` is the second number of a pair (blood pressure's diastolic).
class HealthRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(HealthRecord, HEALTH_RECORD_FIELDS)
public:
    HealthRecord(qint64 id, const QString &kind, double value, std::optional<double> value2, const QString &unit,
                 const QString &note, const QDateTime &at);
};
