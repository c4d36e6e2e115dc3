/*
 * Fills a new reminder record field by field and reads its repeat rule as an enum.
 */
#include "Reminder.h"

#include "Uid.h"

Reminder::Reminder(qint64 id, const QString &title, const QString &note, qint64 date, const QString &repeatRule,
                   bool done, std::optional<int> time, const QDateTime &createdAt)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_title, title);
    initField(f_note, note);
    initField(f_date, date);
    initField(f_repeatRule, repeatRule);
    initField(f_done, done);
    // No time becomes an invalid QVariant, which stays distinct from minute 0, midnight. A given
    // minute is widened to qint64 for the integer field.
    initField(f_time, time ? QVariant::fromValue<qint64>(*time) : QVariant());
    initField(f_createdAt, createdAt);
}

Repeat Reminder::repeatKind() const
{
    const QString rule = repeatRule();
    if (rule == QLatin1String("MONTHLY"))
        return Repeat::Monthly;
    if (rule == QLatin1String("YEARLY"))
        return Repeat::Yearly;
    return Repeat::None;
}
