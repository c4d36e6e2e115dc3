// Initialisers of the daily-life records (one header per model).
#include "ExpenseRecord.h"
#include "Goal.h"
#include "GoalStep.h"
#include "HealthRecord.h"
#include "Meal.h"
#include "MoodRecord.h"
#include "Note.h"
#include "Uid.h"

namespace {

// A day is stored as its number in a qint64, and no day as a null QVariant, so an absent date
// stays apart from every real one. dayOf is the way back.
QVariant optionalDay(const std::optional<Day> &day)
{
    return day ? QVariant::fromValue<qint64>(day->dayNumber()) : QVariant();
}

// Turns a stored number back into a day. The test is on the optional and not on the number, so a
// stored 0 still counts as a day.
std::optional<Day> dayOf(const std::optional<qint64> &dayNumber)
{
    if (!dayNumber)
        return std::nullopt;
    return Day::fromDayNumber(*dayNumber);
}

} // namespace

ExpenseRecord::ExpenseRecord(qint64 id, double amount, const QString &category, const QString &note, const Day &date,
                             const QDateTime &createdAt)
{
    // Defaults go in first so that the fields set below have the last word; the other constructors
    // here keep the same order.
    initialiseDefaults();
    // The uid is made here and not taken from the caller, so two records built with the same id
    // still differ in uid.
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_amount, amount);
    initField(f_category, category);
    initField(f_note, note);
    // Kept as a plain number, which lets DataStore::expensesSince compare and sort days directly.
    initField(f_date, date.dayNumber());
    initField(f_createdAt, createdAt);
}

MoodRecord::MoodRecord(qint64 id, int score, const QString &note, const Day &date, const QDateTime &createdAt)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_score, score);
    initField(f_note, note);
    initField(f_date, date.dayNumber());
    initField(f_createdAt, createdAt);
}

HealthRecord::HealthRecord(qint64 id, const QString &kind, double value, std::optional<double> value2,
                           const QString &unit, const QString &note, const QDateTime &at)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_kind, kind);
    initField(f_value, value);
    // A missing second value becomes null rather than 0, so a measured 0 can be told from none.
    initField(f_value2, value2 ? QVariant(*value2) : QVariant());
    initField(f_unit, unit);
    initField(f_note, note);
    initField(f_at, at);
}

Meal::Meal(qint64 id, const QString &desc, int calories, const QString &mealType,
           const std::optional<QString> &imagePath, const Day &date, const QDateTime &at)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_desc, desc);
    initField(f_calories, calories);
    initField(f_mealType, mealType);
    initField(f_imagePath, imagePath ? QVariant(*imagePath) : QVariant());
    // The day and the time are stored as given, neither derived from the other. DataStore::mealsOn
    // picks by f_date and only sorts by f_at, so a meal is listed under `date` even when `at`
    // falls on another day.
    initField(f_date, date.dayNumber());
    initField(f_at, at);
}

Note::Note(qint64 id, const QString &title, const QString &content, const QString &tags, bool pinned,
           const QDateTime &createdAt, const QDateTime &updatedAt)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_title, title);
    initField(f_content, content);
    initField(f_tags, tags);
    initField(f_pinned, pinned);
    initField(f_createdAt, createdAt);
    initField(f_updatedAt, updatedAt);
}

Goal::Goal(qint64 id, const QString &title, const QString &why, const QString &status,
           const std::optional<Day> &targetDate, const QDateTime &createdAt)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_title, title);
    initField(f_why, why);
    // Stored as given, unchecked; DataStore::activeGoals finds a goal only when this is exactly
    // "active".
    initField(f_status, status);
    initField(f_targetDate, optionalDay(targetDate));
    initField(f_createdAt, createdAt);
}

std::optional<Day> Goal::targetDay() const
{
    return dayOf(targetDate());
}

GoalStep::GoalStep(qint64 id, qint64 goalId, int position, const QString &title, const QString &detail,
                   const std::optional<Day> &dueDate, bool done)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_goalId, goalId);
    // DataStore::goalSteps sorts a goal's steps by this number.
    initField(f_position, position);
    initField(f_title, title);
    initField(f_detail, detail);
    initField(f_dueDate, optionalDay(dueDate));
    initField(f_done, done);
}

std::optional<Day> GoalStep::dueDay() const
{
    return dayOf(dueDate());
}
