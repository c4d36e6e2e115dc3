#pragma once

#include "Day.h"
#include "PersistentRecord.h"

// How a reminder repeats; stored as "NONE", "MONTHLY" or "YEARLY".
enum class Repeat { None, Monthly, Yearly };

#define REMINDER_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QString, note, setNote, Text, QString(), None) \
    F(qint64, date, setDate, Integer, 0, None) \
    F(QString, repeatRule, setRepeatRule, Text, QString(), None) \
    F(bool, done, setDone, Boolean, false, None) \
    F(std::optional<int>, time, setTime, OptionalInteger, QVariant(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None)

// A reminder on a day (a day number), optionally at a minute of the day, once or repeated.
class Reminder final : public PersistentRecord
{
    // The open reminders are listed by date over this index.
    ONDRAVA_RECORD_INDEXED(Reminder, REMINDER_FIELDS,
                           QStringList{QStringLiteral("done"), QStringLiteral("date"), QStringLiteral("id")})
public:
    Reminder(qint64 id, const QString &title, const QString &note, qint64 date, const QString &repeatRule, bool done,
             std::optional<int> time, const QDateTime &createdAt);

    Day day() const { return Day::fromDayNumber(date()); }
    // Only the exact upper-case texts repeat; anything else reads as no repeat.
    Repeat repeatKind() const;
};
