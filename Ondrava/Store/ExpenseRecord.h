/*
 * Defines the record of one money movement, whose direction lies in the sign of its amount. The
 * constructor takes a Day, while the date field holds a plain day number that day() turns back
 * into a Day.
 */
#pragma once

#include "Day.h"
#include "PersistentRecord.h"

// Columns are type, getter, setter, storage kind, default and index; date is indexed.
#define EXPENSE_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(double, amount, setAmount, Real, 0.0, None) \
    F(QString, category, setCategory, Text, QString(), None) \
    F(QString, note, setNote, Text, QString(), None) \
    F(qint64, date, setDate, Integer, 0, Indexed) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None)

// Spending (a positive amount in yuan) or income (negative), on a day number.
class ExpenseRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(ExpenseRecord, EXPENSE_RECORD_FIELDS)
public:
    ExpenseRecord(qint64 id, double amount, const QString &category, const QString &note, const Day &date,
                  const QDateTime &createdAt);

    Day day() const { return Day::fromDayNumber(date()); }
};
