#pragma once

#include "Day.h"
#include "SourceContext.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Document;
class Person;
class Reminder;

// One of the user's own dated items on a day of the month calendar: a reminder, a birthday, a
// document's expiry, or an event of the user's calendars.
struct CalendarEvent
{
    enum class Kind { reminder, birthday, document, event };

    QString id;
    Kind kind = Kind::reminder;
    QString title;
    QString detail;
    qint64 refId = 0;

    static QString kindRaw(Kind kind);

    bool operator==(const CalendarEvent &) const = default;
};

using CalendarDayItems = QHash<Day, QList<CalendarEvent>>;
using PeopleById = QHash<qint64, std::shared_ptr<Person>>;

// Every person under their number; of two with one number the earlier one.
PeopleById peopleById(const QList<std::shared_ptr<Person>> &people);

// The items of every day from `from` to `to` (both included): reminders that are not done with
// their monthly and yearly repeats, birthdays (solar or lunar) with the age reached, and
// document expiries, in that order within a day. Days without items have no entry.
CalendarDayItems eventsByDay(const Day &from, const Day &to, const QList<std::shared_ptr<Reminder>> &reminders,
                             const QList<std::shared_ptr<Person>> &people,
                             const QList<std::shared_ptr<Document>> &documents, const PeopleById &owners);
// Adds the events of the user's calendars to the days they cover from `from` to `to`, after the
// items of each day; they refer to no record.
void addCalendarEvents(CalendarDayItems &items, const Day &from, const Day &to,
                       QList<SourceContext::Event> events);
