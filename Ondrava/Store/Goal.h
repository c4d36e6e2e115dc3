/*
 * Defines the record of a goal with its reason, status and optional target date. The constructor
 * takes the target as a Day, while the field holds an optional day number.
 */
#pragma once

#include "Day.h"
#include "PersistentRecord.h"

#define GOAL_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QString, why, setWhy, Text, QString(), None) \
    F(QString, status, setStatus, Text, QString(), None) \
    F(std::optional<qint64>, targetDate, setTargetDate, OptionalInteger, QVariant(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None)

// A goal of the user; `status` is "active" or "done" and follows its steps.
class Goal final : public PersistentRecord
{
    ONDRAVA_RECORD(Goal, GOAL_FIELDS)
public:
    Goal(qint64 id, const QString &title, const QString &why, const QString &status,
         const std::optional<Day> &targetDate, const QDateTime &createdAt);

    // Empty for a goal without a target date, so callers must check before using the day.
    std::optional<Day> targetDay() const;
};
