#pragma once

#include "DeviceStores.h"
#include "ItineraryParser.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DataStore;

// Confirmed trip segments become calendar events in the calendar folder and reminders in the
// store, which the scheduler turns into notifications.
namespace TripCalendar {

struct Result
{
    int events = 0;
    int reminders = 0;
    // The last calendar failure, in the interface language.
    std::optional<QString> error;
    // False when the store could not save: then nothing of this call stays behind.
    bool saved = true;
};

// The event of one segment: flights and trains last two hours from departure; a stay runs
// from check-in to check-out (or one day); a segment without time is all-day.
CalendarEventDraft eventOf(const TripSegment &segment);
// When to remind: the lead time before departure, or 09:00 of the day without a time.
QDateTime reminderMoment(const TripSegment &segment);
QString reminderTitle(const TripSegment &segment);

// Writes an event and a reminder for every included segment, in order. A calendar folder that
// cannot be written costs the event, never the reminder. On a failed save the reminders are
// taken back out of the store and the written events deleted.
Result addTrip(const QList<TripSegment> &segments, DataStore &store, const QString &calendarFolder,
               const QDateTime &now);

// Why an event did not reach the calendar: no writable folder, or the writer's own reason.
struct CalendarOutcome
{
    enum class Case { noAccess, failed };
    Case kind = Case::failed;
    QString detail;
};

// The calendar failure's text in the interface language.
QString calendarMessage(const CalendarOutcome &outcome);

} // namespace TripCalendar
