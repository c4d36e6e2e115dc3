/*
 * Defines how repayment plans and the events recorded against them are stored. A plan holds the
 * terms and current status, while each entry points back to its plan through planId, so a plan's
 * history is the set of entries with its id. Optional columns keep "not given" apart from zero.
 */
#pragma once

#include "Day.h"
#include "PersistentRecord.h"

// The id is unique and defaults to 0, so each plan needs an id of its own. An index on personId
// serves lookups of the plans tied to one person.
#define PLAN_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, kind, setKind, Text, QString(), None) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QString, params, setParams, Text, QString(), None) \
    F(QString, status, setStatus, Text, QStringLiteral("active"), None) \
    F(std::optional<qint64>, remindTime, setRemindTime, OptionalInteger, QVariant(), None) \
    F(bool, logExpense, setLogExpense, Boolean, false, None) \
    F(std::optional<qint64>, personId, setPersonId, OptionalInteger, QVariant(), Indexed) \
    F(QString, note, setNote, Text, QString(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), None)

// A repayment plan: "loan", "card" or "iou", its parameters as JSON text; money in fen.
class PlanRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(PlanRecord, PLAN_RECORD_FIELDS)
public:
    PlanRecord(qint64 id, const QString &kind, const QString &title, const QString &params,
               std::optional<qint64> personId, bool logExpense);
};

// The planId is indexed because entries are looked up by plan. An entry has no updatedAt, only its
// creation time. The default of data is an empty JSON object, so it parses even when nothing was
// added.
#define PLAN_ENTRY_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(qint64, planId, setPlanId, Integer, 0, Indexed) \
    F(QString, type, setType, Text, QString(), None) \
    F(std::optional<int>, period, setPeriod, OptionalInteger, QVariant(), None) \
    F(qint64, date, setDate, Integer, 0, None) \
    F(std::optional<qint64>, amount, setAmount, OptionalInteger, QVariant(), None) \
    F(QString, data, setData, Text, QStringLiteral("{}"), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None)

// One fact recorded against a plan ("paid", "repay", "statement", "prepay", "rate", "snooze").
class PlanEntryRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(PlanEntryRecord, PLAN_ENTRY_RECORD_FIELDS)
public:
    PlanEntryRecord(qint64 id, qint64 planId, const QString &type, std::optional<int> period, const Day &date,
                    std::optional<qint64> amount, const QString &data, const QDateTime &createdAt);
};
