#include "TripCalendar.h"

#include "DataStore.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "Uid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tripText(const char *text)
{
    return QCoreApplication::translate("TripCalendar", text);
}

// "Write access" here is a calendar folder that exists (or can be made) and is writable.
bool folderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

namespace TripCalendar {

CalendarEventDraft eventOf(const TripSegment &segment)
{
    CalendarEventDraft event;
    event.title = segment.title();
    event.start = segment.day.localDate(segment.time.value_or(0));
    if (segment.kind == TripSegment::Kind::hotel) {
        event.end = segment.until.value_or(segment.day.adding(1)).localDate(0);
        event.location = segment.code;
    } else {
        event.end = event.start.addSecs(7200);
        event.location = segment.from;
    }
    event.allDay = !segment.time.has_value();
    event.notes = tripText("由岚朵从行程单添加");
    return event;
}

QDateTime reminderMoment(const TripSegment &segment)
{
    if (!segment.time)
        return segment.day.localDate(9 * 60);
    return segment.day.localDate(*segment.time).addSecs(-qint64(segment.leadMinutes()) * 60);
}

QString reminderTitle(const TripSegment &segment)
{
    if (segment.kind == TripSegment::Kind::hotel)
        return tripText("今天入住 %1").arg(segment.code);
    const QString clock = segment.time ? QStringLiteral("%1:%2")
                                             .arg(*segment.time / 60, 2, 10, QChar(u'0'))
                                             .arg(*segment.time % 60, 2, 10, QChar(u'0'))
                                       : QString();
    return tripText("%1 %2出发").arg(segment.title(), clock);
}

Result addTrip(const QList<TripSegment> &segments, DataStore &store, const QString &calendarFolder,
               const QDateTime &now)
{
    Result result;
    QStringList written;
    QList<std::shared_ptr<Reminder>> made;
    ModelContext &context = store.context();
    context.holdSaves();
    // One look at the folder for the whole trip, at its first included segment: its access
    // does not change between segments, and a trip with none included makes no folder.
    std::optional<bool> writable;
    for (const TripSegment &segment : segments) {
        if (!segment.include)
            continue;
        if (!writable)
            writable = folderWritable(calendarFolder);
        if (!*writable) {
            result.error = calendarMessage({CalendarOutcome::Case::noAccess, {}});
        } else if (const CalendarWriteResult saved = writeCalendarEvent(calendarFolder, eventOf(segment)); saved.uid) {
            written << QDir(calendarFolder).filePath(*saved.uid + QStringLiteral(".ics"));
            ++result.events;
        } else {
            result.error = calendarMessage({CalendarOutcome::Case::failed, saved.error});
        }

        const QDateTime moment = reminderMoment(segment);
        const Day day = Day::fromLocal(moment);
        const QTime clock = moment.time();
        auto reminder = std::make_shared<Reminder>(nextRecordNumber<Reminder>(), reminderTitle(segment),
                                                   segment.detail(), day.dayNumber(), QStringLiteral("NONE"), false,
                                                   clock.hour() * 60 + clock.minute(), now);
        reminder->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
        context.insert(reminder);
        made << reminder;
        ++result.reminders;
    }
    result.saved = store.save();
    if (!result.saved) {
        // Nothing half-added stays behind: a retry would otherwise add the events twice.
        for (const auto &reminder : std::as_const(made))
            context.remove(reminder);
        for (const QString &path : std::as_const(written))
            QFile::remove(path);
    }
    context.releaseSaves();
    return result;
}

QString calendarMessage(const CalendarOutcome &outcome)
{
    switch (outcome.kind) {
    case CalendarOutcome::Case::noAccess:
        return tripText("没有日历权限，请在设置项「calendar.writeFolder」中选一个岚朵可以写入的日历文件夹。");
    case CalendarOutcome::Case::failed:
        return tripText("保存到日历失败：%1").arg(outcome.detail);
    }
    return {};
}

} // namespace TripCalendar
