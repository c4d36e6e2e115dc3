/*
 * Defines the record of a single step, tied to its goal by the number in goalId and not by a
 * pointer. That field is indexed, while position is not.
 */
#pragma once

#include "Day.h"
#include "PersistentRecord.h"

#define GOAL_STEP_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(qint64, goalId, setGoalId, Integer, 0, Indexed) \
    F(int, position, setPosition, Integer, 0, None) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QString, detail, setDetail, Text, QString(), None) \
    F(std::optional<qint64>, dueDate, setDueDate, OptionalInteger, QVariant(), None) \
    F(bool, done, setDone, Boolean, false, None)

// One step of a goal (named by the goal's id), listed by ascending position.
class GoalStep final : public PersistentRecord
{
    ONDRAVA_RECORD(GoalStep, GOAL_STEP_FIELDS)
public:
    GoalStep(qint64 id, qint64 goalId, int position, const QString &title, const QString &detail,
             const std::optional<Day> &dueDate, bool done);

    // The due date is optional, so callers must handle a step that has none.
    std::optional<Day> dueDay() const;
};
