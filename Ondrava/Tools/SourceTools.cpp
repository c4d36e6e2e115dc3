/*
 * Reads calendar events from a folder of .ics files and offers them as a read-only tool. The
 * source parses each file with libical, expands recurring events through a callback that collects
 * occurrences, and keeps those that overlap the requested days. The tool checks that reading is
 * switched on and the folder is readable, then sorts the result and prints it line by line.
 * Folder, own address and the switch are functions called at time of use, so a changed setting
 * applies to the next query.
 */
#include "SourceTools.h"

#include "DataToolsSupport.h"

#include "AppDataDirectory.h"
#include "AppDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <libical/ical.h>

namespace {

// Calendar files come from outside; a single event file never needs more.
constexpr qint64 kMaxCalendarFileSize = 4 * 1024 * 1024;
// Counts every file visited, including those skipped as too large or unreadable, so the walk
// through the folder tree is bounded.
constexpr int kMaxCalendarFiles = 20000;

// What addOccurrence gets through libical's void pointer. The pointers are borrowed from the loop
// in events() and are valid only while that event is being expanded.
struct Expansion
{
    QList<SourceContext::Event> *out;
    icalcomponent *event;
    QSet<QString> *overridden; // "uid|start" of instances replaced by their own component
    QString uid;
    bool master = false;
};

// Without an own address nobody can be matched, so no event counts as declined. Addresses are
// compared without regard to case, after the "mailto:" prefix is dropped.
bool declinedBy(icalcomponent *event, const QString &address)
{
    if (address.isEmpty())
        return false;
    for (icalproperty *attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        QString value = QString::fromUtf8(icalproperty_get_attendee(attendee));
        if (value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            value = value.mid(7);
        if (value.compare(address, Qt::CaseInsensitive) != 0)
            continue;
        icalparameter *status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        // An attendee without a participation status has not declined.
        if (status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED)
            return true;
    }
    return false;
}

void addOccurrence(icalcomponent *, icaltime_span *span, void *data)
{
    auto *expansion = static_cast<Expansion *>(data);
    // Only the master is checked against the set. A replacement that keeps its original start has
    // the very key it put there and would otherwise remove itself.
    if (expansion->master && expansion->overridden->contains(expansion->uid + u'|' + QString::number(span->start)))
        return;
    icalcomponent *event = expansion->event;
    SourceContext::Event out;
    out.title = QString::fromUtf8(icalcomponent_get_summary(event));
    out.location = QString::fromUtf8(icalcomponent_get_location(event));
    out.allDay = icalcomponent_get_dtstart(event).is_date;
    if (out.allDay) {
        // Dates are spans at UTC midnight; the event covers those days in local time.
        const Day first = Day::fromUtc(QDateTime::fromSecsSinceEpoch(span->start, Qt::UTC));
        // The end day is exclusive, and an event without a usable end still covers one day. A span
        // from 5 to 7 March covers the 5th and 6th, so lastDay, one second before the end, is the
        // 6th.
        const Day after = Day::fromUtc(QDateTime::fromSecsSinceEpoch(std::max(span->end, span->start + 86400), Qt::UTC));
        out.start = first.localDate(0);
        out.end = after.localDate(0);
        out.lastDay = Day::fromLocal(out.end.addSecs(-1));
    } else {
        out.start = QDateTime::fromSecsSinceEpoch(span->start).toLocalTime();
        // An end before the start is raised to the start, giving an event of zero length.
        out.end = QDateTime::fromSecsSinceEpoch(std::max(span->end, span->start)).toLocalTime();
    }
    expansion->out->append(out);
}

} // namespace

VdirCalendarSource::VdirCalendarSource(std::function<QString()> folder, std::function<QString()> ownAddress)
    : m_folder(std::move(folder))
    , m_ownAddress(std::move(ownAddress))
{
}

// The folder is asked for anew on each call, so the answer follows the current setting.
bool VdirCalendarSource::isReadable() const
{
    const QFileInfo info(m_folder());
    return info.isDir() && info.isReadable();
}

QList<SourceContext::Event> VdirCalendarSource::events(const Day &start, int days) const
{
    QList<SourceContext::Event> out;
    if (!isReadable() || days <= 0)
        return out;
    const QDateTime from = start.localDate(0);
    // The span runs up to but not including this moment, the start of the day after the last one
    // asked for.
    const QDateTime to = start.adding(days).localDate(0);
    icaltimezone *utc = icaltimezone_get_utc_timezone();
    // A day of slack on both sides catches all-day dates, which are spans at UTC midnight.
    const icaltimetype rangeStart = icaltime_from_timet_with_zone(from.toSecsSinceEpoch() - 86400, 0, utc);
    const icaltimetype rangeEnd = icaltime_from_timet_with_zone(to.toSecsSinceEpoch() + 86400, 0, utc);
    const QString address = m_ownAddress().trimmed();

    QDirIterator files(m_folder(), {QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    int count = 0;
    QList<SourceContext::Event> found;
    while (files.hasNext() && count++ < kMaxCalendarFiles) {
        const QString path = files.next();
        QFile file(path);
        // The size is tested before the file is opened, so an oversized one is never loaded into
        // memory.
        if (file.size() > kMaxCalendarFileSize || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        icalcomponent *calendar = icalparser_parse_string(text.constData());
        if (!calendar)
            continue;
        QList<icalcomponent *> events;
        // A file may hold a bare event with no calendar around it; the loop below looks only at
        // children and would miss it.
        if (icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT)
            events << calendar;
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events << event;
        // Instances that have their own component replace the master's occurrence.
        QSet<QString> overridden;
        // This pass must finish before any event is expanded, since a replacement can stand after
        // its master in the file. Cancelled and declined replacements are entered too: the loop
        // below skips them, and the master's occurrence stays hidden, so that single date
        // disappears.
        for (icalcomponent *event : events) {
            const icaltimetype recurrence = icalcomponent_get_recurrenceid(event);
            if (!icaltime_is_null_time(recurrence))
                overridden.insert(QString::fromUtf8(icalcomponent_get_uid(event)) + u'|'
                                  + QString::number(icaltime_as_timet_with_zone(recurrence, recurrence.zone ? recurrence.zone : utc)));
        }
        for (icalcomponent *event : events) {
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED || declinedBy(event, address))
                continue;
            if (icaltime_is_null_time(icalcomponent_get_dtstart(event)))
                continue;
            // An event without a recurrence id is the master, or a single event.
            Expansion expansion{&found, event, &overridden, QString::fromUtf8(icalcomponent_get_uid(event)),
                                icaltime_is_null_time(icalcomponent_get_recurrenceid(event)) != 0};
            icalcomponent_foreach_recurrence(event, rangeStart, rangeEnd, addOccurrence, &expansion);
        }
        // Frees the events along with their calendar. The collected results hold their own strings
        // and times, so they outlive it.
        icalcomponent_free(calendar);
    }
    // The slack let in neighbours from the days before and after, which are dropped here. An event
    // ending exactly at the start of the span is out, but one of zero length at that moment is in.
    // The result keeps the order of the files and is not sorted.
    for (const auto &event : found) {
        // Overlapping the span: it ends after the span starts and starts before it ends.
        const bool overlaps = event.start < to && (event.end > from || (event.end == event.start && event.start >= from));
        if (overlaps)
            out << event;
    }
    return out;
}

QString calendarReadFolder()
{
    // A configured path wins; blank or whitespace counts as not set and falls back to the
    // "calendars" folder in the app's data directory.
    const QString configured = appDefaults().string(QString::fromLatin1(kCalendarReadFolderKey)).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QDir(appDataDirectory()).filePath(QStringLiteral("calendars"));
}

std::shared_ptr<CalendarSource> defaultCalendarSource()
{
    return std::make_shared<VdirCalendarSource>(
        [] { return calendarReadFolder(); },
        [] { return appDefaults().string(QString::fromLatin1(kCalendarOwnAddressKey)); });
}

ToolList sourceTools(std::function<bool()> calendarRead, std::shared_ptr<CalendarSource> calendar)
{
    using namespace DataToolsSupport;
    ToolList tools;
    tools.push_back(makeTool(
        "get_calendar_events", "查看日程", Risk::Read,
        "读取系统日历里某段时间的日程（只读）。start 为开始日期 yyyy-MM-dd，默认今天；days 为天数，默认 7，最多 31。",
        objectSchema(integerParam("days", "天数（1–31）", false, stringParam("start", "开始日期 yyyy-MM-dd", false))),
        [](const JSONObject &args) {
            return toolText(QStringLiteral("查看日程：%@"),
                            {argString(args, QStringLiteral("start")).value_or(toolText(QStringLiteral("今天")))});
        },
        [calendarRead, calendar](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            // Checked at every call, so switching calendar reading off takes effect on a tool list
            // that already exists. The reply tells the model where the user can turn it on.
            if (!calendarRead() || !calendar || !calendar->isReadable())
                co_return QStringLiteral("用户没有开启日历读取，可以引导去 我的 → 分身 → 数据来源 开启");
            const Day today = Day::fromLocal(QDateTime::currentDateTime());
            // A missing or unreadable start date means today.
            const Day start = readDay(argString(args, QStringLiteral("start")), today).value_or(today);
            const auto asked = argInt(args, QStringLiteral("days"));
            // Values out of range are pulled in and not refused: 0 becomes 1 and 50 becomes 31.
            const int days = asked ? int(std::clamp<qint64>(*asked, 1, 31)) : 7;
            auto events = calendar->events(start, days);
            if (events.isEmpty())
                co_return dayText(start) + QStringLiteral(" 起 %1 天内没有日程").arg(days);
            // The source gives events in file order, so they are sorted before the cut; the
            // hundred lines shown are then the earliest, and 120 events end with a count of 20.
            SourceContext::sortEvents(events);
            QStringList lines;
            for (qsizetype i = 0; i < events.size() && i < 100; ++i)
                lines << events[i].line();
            if (events.size() > 100)
                lines << QStringLiteral("还有 %1 条，缩短时间范围再查").arg(events.size() - 100);
            co_return lines.join(u'\n');
        }));
    return tools;
}
