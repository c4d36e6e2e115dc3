/*
 * Turns a calendar draft into one iCalendar file in a folder, and reads a JSON list of alarms back
 * into entries. An event is built as a libical component tree, turned into bytes and committed
 * through QSaveFile, so a program syncing the folder finds the whole event or no file. Failures
 * come back as values: an error text for the event, a shorter or empty list for the alarms.
 */
#include "DeviceStores.h"

#include "AppDataDirectory.h"
#include "AppDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <libical/ical.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// An all-day moment keeps its own calendar day as a date without a time. Passing it through UTC
// could move the day: midnight at UTC+8 still belongs to the day before in UTC.
icaltimetype icalMoment(const QDateTime &moment, bool allDay)
{
    if (allDay) {
        const QDate day = moment.date();
        icaltimetype t = icaltime_null_date();
        t.year = day.year();
        t.month = day.month();
        t.day = day.day();
        return t;
    }
    // UTC keeps the file free of time-zone definitions and exact for every reader.
    return icaltime_from_timet_with_zone(moment.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

} // namespace

QString calendarWriteFolder()
{
    const QString configured = appDefaults().string(QString::fromLatin1(kCalendarWriteFolderKey)).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QDir(appDataDirectory()).filePath(QStringLiteral("calendars/ondrava"));
}

CalendarWriteResult writeCalendarEvent(const QString &folder, const CalendarEventDraft &event)
{
    if (!QDir().mkpath(folder))
        return {std::nullopt, QStringLiteral("无法创建日历文件夹 %1").arg(folder)};

    // The uid also names the file, so each event written gets a file of its own.
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Ondrava//Ondrava//ZH"));
    icalcomponent *vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(icalMoment(QDateTime::currentDateTimeUtc(), false)));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(icalMoment(event.start, event.allDay)));
    // An all-day event ends on the day after its last day; a stay of several days keeps its end.
    const QDateTime end = event.allDay
                              ? QDateTime(std::max(event.end.date(), event.start.date().addDays(1)), QTime(0, 0))
                              : event.end;
    // A draft from 5 March to 5 March ends on the 6th here; an end of 8 March stays, and the 7th
    // is the last day covered.
    icalcomponent_add_property(vevent, icalproperty_new_dtend(icalMoment(end, event.allDay)));
    if (!event.location.isEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_location(event.location.toUtf8().constData()));
    if (!event.notes.isEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_description(event.notes.toUtf8().constData()));
    // The calendar owns the event from here on, so freeing the calendar below frees the whole
    // tree.
    icalcomponent_add_component(calendar, vevent);
    // The _r form hands over a buffer that the caller must free; the bytes are copied out first.
    char *text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(text);
    free(text);
    icalcomponent_free(calendar);

    QSaveFile file(QDir(folder).filePath(uid + QStringLiteral(".ics")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {std::nullopt, file.errorString()};
    return {uid, {}};
}

QString alarmListPath()
{
    return QDir(appDataDirectory()).filePath(QStringLiteral("alarms.json"));
}

QList<AlarmEntry> readAlarms(const QString &path)
{
    QFile file(path);
    QList<AlarmEntry> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an array and
    // so ends in an empty list.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_array())
        return out;
    for (const auto &item : json) {
        // A damaged entry is skipped and the rest are still read; only the label may be missing.
        if (!item.is_object() || !item.contains("id") || !item.contains("moment") || !item["id"].is_string()
            || !item["moment"].is_number_integer())
            continue;
        AlarmEntry entry;
        entry.id = QString::fromStdString(item["id"].get<std::string>());
        entry.moment = QDateTime::fromMSecsSinceEpoch(item["moment"].get<qint64>());
        if (item.contains("label") && item["label"].is_string())
            entry.label = QString::fromStdString(item["label"].get<std::string>());
        out << entry;
    }
    return out;
}

