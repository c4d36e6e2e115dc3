#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Events written by the assistant go to an iCalendar "vdir" folder (one .ics per event),
// which vdirsyncer or khal sync with any CalDAV server.
struct CalendarEventDraft
{
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString location;
    QString notes;
};

// The folder from the setting "calendar.writeFolder", by default under the data folder.
QString calendarWriteFolder();
inline constexpr const char kCalendarWriteFolderKey[] = "calendar.writeFolder";

// Writes one event; its uid, or the reason it could not be saved.
struct CalendarWriteResult
{
    std::optional<QString> uid;
    QString error;
};
CalendarWriteResult writeCalendarEvent(const QString &folder, const CalendarEventDraft &event);

// The alarm list of earlier versions ("alarms.json" in the data folder), which nothing
// delivered; read once so that its future alarms move to the notification center.
struct AlarmEntry
{
    QString id;
    QDateTime moment;
    QString label;
};
QString alarmListPath();
QList<AlarmEntry> readAlarms(const QString &path);
