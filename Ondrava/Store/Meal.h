/*
 * Declares a stored meal from a single field list, which ONDRAVA_RECORD takes together with the
 * class name.
 */
#pragma once

#include "Day.h"
#include "PersistentRecord.h"

#define MEAL_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, desc, setDesc, Text, QString(), None) \
    F(int, calories, setCalories, Integer, 0, None) \
    F(QString, mealType, setMealType, Text, QString(), None) \
    F(std::optional<QString>, imagePath, setImagePath, OptionalText, QVariant(), None) \
    F(qint64, date, setDate, Integer, 0, Indexed) \
    F(QDateTime, at, setAt, Time, QVariant(), None)

// One meal: "breakfast", "lunch", "dinner" or "snack", with its calories in kcal.
class Meal final : public PersistentRecord
{
    ONDRAVA_RECORD(Meal, MEAL_FIELDS)
public:
    // The uid is not a parameter, and the day arrives as a Day while the `date` field holds a
    // qint64, so callers never pass the stored number themselves.
    Meal(qint64 id, const QString &desc, int calories, const QString &mealType, const std::optional<QString> &imagePath,
         const Day &date, const QDateTime &at);
};
