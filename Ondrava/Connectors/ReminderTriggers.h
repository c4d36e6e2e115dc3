#pragma once

#include "Day.h"
#include "DocLevel.h"
#include "LunarCalendar.h"
#include "Reminder.h"

#include <QList>
#include <QString>

#include <optional>

// "NONE", "MONTHLY", "YEARLY" exactly; none for any other text.
std::optional<Repeat> repeatFromRaw(const QString &raw);
QString repeatRaw(Repeat repeat);

// The first due day on or after today of an item dated `date` repeating by `rule`; none for a
// one-off day in the past.
std::optional<Day> nextOccurrence(const Day &today, const Day &date, Repeat rule);
// Month and day in `year`; 29 February falls on the 28th in a common year.
Day nextYearlyDay(const Day &today, const Day &date);

struct DocInfo
{
    qint64 id = 0;
    QString type;
    QString name;
    std::optional<Day> expiry = std::nullopt;
    std::optional<QString> ownerName = std::nullopt;
    std::optional<QString> ownerRelation = std::nullopt;
    bool unassigned = false;
};

struct PersonInfo
{
    qint64 id = 0;
    QString name;
    int month = 0;
    int day = 0;
    std::optional<int> year = std::nullopt;
    bool lunar = false;
    bool isSelf = false;
};

struct ReminderInfo
{
    qint64 id = 0;
    QString title;
    Day date;
    Repeat repeatRule = Repeat::None;
};

// One planned notification; `dedupeKey` is its identity.
struct Trigger
{
    QString dedupeKey;
    Day date;
    QString title;
    QString body;
    QString kind; // "document", "birthday" or "reminder"
    qint64 refId = 0;

    bool operator==(const Trigger &) const = default;
};

// The notifications of documents, birthdays and reminders due from today up to
// `horizonDays` ahead, sorted by day, kind and record.
QList<Trigger> buildTriggers(const Day &today, const QList<DocInfo> &documents, const QList<PersonInfo> &people,
                             const QList<ReminderInfo> &reminders, int horizonDays, const QString &language);

// A document's title in a notification: "妈妈的护照" when it belongs to someone else.
QString triggerDocTitle(const QString &language, const DocInfo &document);
QString expiryBody(const QString &type, qint64 days, const Day &expiry, const QString &language);
QString birthdayTodayTitle(const PersonInfo &person, const QString &language);
QString birthdayTomorrowTitle(const PersonInfo &person, const QString &language);
QString birthdayCountdownTitle(qint64 days, const PersonInfo &person, const QString &language);
void sortTriggers(QList<Trigger> &triggers);
