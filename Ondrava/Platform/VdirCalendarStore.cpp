/*
 * Turns the .ics files below a folder into calendar entries that overlap a time range. A query
 * takes the parsed component trees from the file cache, works out per folder which addresses stand
 * for the user, collects the occurrences replaced by components of their own, and then expands the
 * events into a rough list. A last pass over that list applies the exact overlap rule. The trees
 * are shared between queries, and walking them moves cursors inside libical, so the store's mutex
 * is held from the cache lookup to the end.
 */
#include "CalendarStore.h"

#include "FolderAccess.h"
#include "VdirFolderWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QStringDecoder>

#include <libical/ical.h>

#include <algorithm>
#include <optional>

namespace {

// True as soon as one attendee entry for one of the addresses says DECLINED. An entry with another
// answer does not end the search, so a person listed twice, once declined, counts as having
// declined.
bool declinedBy(icalcomponent *event, const QStringList &addresses)
{
    if (addresses.isEmpty())
        return false;
    for (icalproperty *attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        QString value = QString::fromUtf8(icalproperty_get_attendee(attendee));
        if (value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            value = value.mid(7);
        if (!addresses.contains(value.trimmed(), Qt::CaseInsensitive))
            continue;
        icalparameter *status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        if (status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED)
            return true;
    }
    return false;
}

bool looksLikeAddress(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    // Needs exactly one "@" with text on both sides and no white space: "a@b" passes, while "@b",
    // "a@" and "a@b@c" do not.
    return at > 0 && at < text.size() - 1 && text.indexOf(u'@', at + 1) < 0
           && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// The address a calendar folder belongs to: its name, else its "displayname" file, when
// that reads as a mail address (servers name the main calendar after its owner).
QString folderAddress(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    if (looksLikeAddress(name))
        return name;
    QFile file(QDir(folder).filePath(QStringLiteral("displayname")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads a bounded piece, as the file may hold anything; text that is not an address gives an
    // empty result.
    const QString shown = QString::fromUtf8(file.read(320)).trimmed();
    return looksLikeAddress(shown) ? shown : QString();
}

// A zone named by TZID where the file carries no VTIMEZONE for it: an IANA name or a
// Windows one ("China Standard Time"); invalid when neither.
QTimeZone zoneNamed(const QByteArray &tzid)
{
    QByteArray name = tzid.trimmed();
    // One leading slash marks a globally unique id: "/Europe/Berlin" is looked up as
    // "Europe/Berlin".
    if (name.startsWith('/'))
        name.remove(0, 1);
    if (QTimeZone::isTimeZoneIdAvailable(name))
        return QTimeZone(name);
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
    return iana.isEmpty() ? QTimeZone() : QTimeZone(iana);
}

// How the times of one property are read: UTC ("Z"), a zone of the file, a zone named
// without one, or floating, which is the reader's local time.
struct TimeFrame
{
    // Borrowed from libical and not freed here, so a frame must not outlive the calendar tree it
    // was read from.
    icaltimezone *zone = nullptr;
    QTimeZone named;
    bool utc = false;

    // Sets at most one of the three fields; when none is set the time is floating. The file's own
    // VTIMEZONE is tried before the system's zones, so a definition sent along with the event wins
    // over a system zone of the same name.
    static TimeFrame of(const icaltimetype &time, icalproperty *property, icalcomponent *calendar)
    {
        TimeFrame frame;
        if (icaltime_is_utc(time)) {
            frame.utc = true;
            return frame;
        }
        if (time.zone) {
            frame.zone = const_cast<icaltimezone *>(time.zone);
            return frame;
        }
        const char *tzid = property ? icalproperty_get_parameter_as_string(property, "TZID") : nullptr;
        if (tzid) {
            if (icaltimezone *zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr)
                frame.zone = zone;
            else
                frame.named = zoneNamed(QByteArray(tzid));
        }
        return frame;
    }

    // A date without a time becomes local midnight whatever the zone, so an all-day event stays on
    // its calendar day for a reader anywhere. This test has to come before the zone is looked at.
    QDateTime instant(const icaltimetype &time) const
    {
        const QDate date(time.year, time.month, time.day);
        if (time.is_date)
            return QDateTime(date, QTime(0, 0));
        if (zone)
            return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, zone));
        const QTime clock(time.hour, time.minute, time.second);
        if (utc)
            return QDateTime(date, clock, Qt::UTC);
        return named.isValid() ? QDateTime(date, clock, named) : QDateTime(date, clock);
    }

    // The wall-clock time of an instant in this frame, as the recurrence iterator counts.
    icaltimetype fields(const QDateTime &instant, bool isDate) const
    {
        // The reverse of instant(): with the named zone Asia/Shanghai, 12:00 UTC gives the fields
        // 20:00. The iterator compares wall-clock fields, so a start in any other frame would
        // shift the walk by the difference between the zones.
        if (zone)
            return icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), isDate, zone);
        const QDateTime local = utc ? instant.toUTC() : named.isValid() ? instant.toTimeZone(named) : instant.toLocalTime();
        icaltimetype out = icaltime_null_time();
        out.year = local.date().year();
        out.month = local.date().month();
        out.day = local.date().day();
        out.hour = isDate ? 0 : local.time().hour();
        out.minute = isDate ? 0 : local.time().minute();
        out.second = isDate ? 0 : local.time().second();
        out.is_date = isDate;
        if (utc)
            out.zone = icaltimezone_get_utc_timezone();
        return out;
    }
};

// The properties of one kind, gathered before any is read: reading a property such as the
// summary moves the component's one property cursor, which a loop over get_next would follow.
QList<icalproperty *> propertiesOf(icalcomponent *component, icalproperty_kind kind)
{
    QList<icalproperty *> out;
    for (icalproperty *property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind))
        out << property;
    return out;
}

// The key of an occurrence that a RECURRENCE-ID may name.
QString occurrenceKey(const QString &uid, const QDateTime &start, bool allDay)
{
    // Timed keys use epoch seconds, so 09:00 in Berlin in summer and 07:00 UTC on the same day
    // give the same key, however the file writes them. All-day keys use the date, as in
    // "uid|2024-05-01".
    return uid + u'|' + (allDay ? start.date().toString(Qt::ISODate) : QString::number(start.toSecsSinceEpoch()));
}

// What the occurrences of one event have in common, read once; an occurrence is then just a start
// plus the length for its kind.
struct EventShape
{
    icaltimetype dtstart;
    TimeFrame frame;
    bool allDay = false;
    qint64 lengthSeconds = 0; // timed events
    qint64 lengthDays = 1;    // all-day events
};

// DTEND is used before DURATION. With neither, the defaults stand: no length for a timed event,
// one day for an all-day one.
EventShape shapeOf(icalcomponent *event, icalcomponent *calendar)
{
    EventShape shape;
    icalproperty *start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    shape.dtstart = icalcomponent_get_dtstart(event);
    shape.frame = TimeFrame::of(shape.dtstart, start, calendar);
    shape.allDay = shape.dtstart.is_date;
    const QDateTime begin = shape.frame.instant(shape.dtstart);
    if (icalproperty *end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype endTime = icalproperty_get_dtend(end);
        // The end is read in its own frame, so an event that starts in one zone and ends in
        // another gets its true length.
        const QDateTime until = TimeFrame::of(endTime, end, calendar).instant(endTime);
        // The end date is exclusive: 1 May to 3 May gives 2 days, the 1st and the 2nd. An end on
        // or before the start is raised to 1 day here, and to 0 seconds below for timed events.
        if (shape.allDay)
            shape.lengthDays = std::max<qint64>(1, begin.date().daysTo(until.date()));
        else
            shape.lengthSeconds = std::max<qint64>(0, begin.secsTo(until));
    } else if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        // A negative duration counts as 0. Both lengths are set, and allDay decides later which
        // one is used: 172800 seconds make 2 days, 43200 divide down to 0 and are raised to 1.
        const qint64 seconds = std::max(0, icaldurationtype_as_int(icalproperty_get_duration(duration)));
        shape.lengthSeconds = seconds;
        shape.lengthDays = std::max<qint64>(1, seconds / 86400);
    }
    return shape;
}

CalendarEntry entryAt(icalcomponent *event, const EventShape &shape, const QDateTime &start, bool declined)
{
    CalendarEntry out;
    // libical returns null for a missing summary or location, which fromUtf8 turns into an empty
    // string.
    out.title = QString::fromUtf8(icalcomponent_get_summary(event));
    out.location = QString::fromUtf8(icalcomponent_get_location(event));
    out.allDay = shape.allDay;
    out.declinedByUser = declined;
    out.start = start;
    // All-day ends are counted in calendar days, not in seconds, so they fall on midnight even
    // when the clocks change in between. The end is exclusive: 1 May with 2 days ends on 3 May at
    // 00:00.
    out.end = shape.allDay ? QDateTime(start.date().addDays(shape.lengthDays), QTime(0, 0)) : start.addSecs(shape.lengthSeconds);
    return out;
}

// The occurrences of one event that overlap [from, to], at most `maxInstances`; repeats are
// walked from near the range, never from a start years before it.
void expand(icalcomponent *event, icalcomponent *calendar, const QDateTime &from, const QDateTime &to,
            const QSet<QString> &overridden, const QString &uid, bool master, bool declined, QList<CalendarEntry> &out)
{
    // Starts come from the rule or DTSTART first and from RDATE after that. They all pass through
    // the same offer step, so exclusions, overrides and duplicates are treated alike for either
    // source.
    const EventShape shape = shapeOf(event, calendar);
    // An hour more than the event lasts covers a change of clocks.
    const QDateTime windowStart = from.addSecs(-3600 - (shape.allDay ? shape.lengthDays * 86400 : shape.lengthSeconds));
    int count = 0;
    QSet<QString> excluded;
    // Each exception is read in its own frame, so one written in UTC still strikes out an
    // occurrence that the rule counts in a local zone.
    for (icalproperty *exdate : propertiesOf(event, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        excluded.insert(occurrenceKey(uid, TimeFrame::of(time, exdate, calendar).instant(time), shape.allDay));
    }
    // An RDATE that repeats a start already accepted is dropped here; the first one stays, with
    // its length.
    QSet<QString> seen;
    // False once no later occurrence can matter.
    // A period of RDATE brings its own length.
    const auto offer = [&](const QDateTime &start, std::optional<qint64> lengthSeconds = std::nullopt) {
        // The rule yields starts in rising order, so the first one past the range ends the walk. A
        // start equal to the end of the range still goes through, since a query for a single
        // instant needs it; events() makes the final choice.
        if (start > to)
            return false;
        // A copy, so the length of one period does not carry over to the next occurrence.
        EventShape own = shape;
        if (lengthSeconds && !shape.allDay)
            own.lengthSeconds = *lengthSeconds;
        if (start < windowStart)
            return true;
        const QDateTime end = own.allDay ? start.addDays(own.lengthDays) : start.addSecs(own.lengthSeconds);
        // For a range from 10:00, 09:00 to 10:00 is skipped, but an event without length at 10:00
        // stays, because its start is not before the range.
        if (end <= from && start < from)
            return true;
        const QString key = occurrenceKey(uid, start, own.allDay);
        // The override test is for masters alone. A replacing component often keeps the original
        // start, so its key is in the set too and it would otherwise remove itself.
        if (excluded.contains(key) || (master && overridden.contains(key)) || seen.contains(key))
            return true;
        seen.insert(key);
        out.append(entryAt(event, own, start, declined));
        // The occurrence is already in the list when the limit is tested, so the last one allowed
        // is kept and only then is the walk told to stop.
        return ++count < VdirCalendarStore::maxInstances;
    };

    // A component with a RECURRENCE-ID stands for one occurrence, so a rule inside it is ignored.
    icalproperty *rrule = master ? icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) : nullptr;
    const QDateTime first = shape.frame.instant(shape.dtstart);
    if (!rrule) {
        offer(first);
    } else {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rrule);
        icalrecur_iterator *iterator = icalrecur_iterator_new(recurrence, shape.dtstart);
        // A rule that libical cannot iterate leaves the event with its own start instead of losing
        // it.
        if (!iterator) {
            offer(first);
        } else {
            // A rule without COUNT starts near the range; one with COUNT must be counted from
            // its start, within a bound of steps.
            if (recurrence.count == 0 && windowStart > first)
                icalrecur_iterator_set_start(iterator, shape.frame.fields(windowStart, shape.allDay));
            // Starts skipped by offer() do not count towards maxInstances, so the steps need a
            // bound of their own: a rule with COUNT may pass many starts before it reaches the
            // range.
            for (int step = 0; step < VdirCalendarStore::maxSteps; ++step) {
                const icaltimetype next = icalrecur_iterator_next(iterator);
                // A null time means the rule has run out. Both ways of ending the loop lead to the
                // free below.
                if (icaltime_is_null_time(next) || !offer(shape.frame.instant(next)))
                    break;
            }
            icalrecur_iterator_free(iterator);
        }
    }
    if (master) {
        for (icalproperty *rdate : propertiesOf(event, ICAL_RDATE_PROPERTY)) {
            // The value holds either a time or a period; the half that is not used is a null time.
            const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
            if (!icaltime_is_null_time(value.time)) {
                // RDATE values need not be in order, so one past the range says nothing about the
                // next and the result of offer() is not used to stop.
                offer(TimeFrame::of(value.time, rdate, calendar).instant(value.time));
                continue;
            }
            const icalperiodtype &period = value.period;
            if (icaltime_is_null_time(period.start))
                continue;
            const TimeFrame frame = TimeFrame::of(period.start, rdate, calendar);
            const QDateTime start = frame.instant(period.start);
            std::optional<qint64> length;
            // A period gives its end or its duration: 09:00 to 11:00 and 09:00 with PT2H both make
            // 7200 seconds. With neither, the length stays unset and the event's own applies.
            if (!icaltime_is_null_time(period.end))
                length = std::max<qint64>(0, start.secsTo(frame.instant(period.end)));
            else if (!icaldurationtype_is_null_duration(period.duration))
                length = std::max(0, icaldurationtype_as_int(period.duration));
            offer(start, length);
        }
    }
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder knows of errors only after it has run, so the text is decoded and thrown away.
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Returns an empty pointer when the file is too large, cannot be opened, is not UTF-8 or does not
// parse. The cache keeps that result as well, so a bad file is not tried again until it changes,
// and events() must skip it.
std::shared_ptr<icalcomponent> parseCalendar(const QString &path)
{
    QFile file(path);
    if (file.size() > VdirCalendarStore::maxFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    if (!isValidUtf8(text))
        return {};
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    if (!calendar)
        return {};
    // The deleter frees the whole tree, including the events and properties that other code points
    // to, so those pointers are good only while this pointer is held.
    return {calendar, icalcomponent_free};
}

} // namespace

// Reads nothing yet; the files are parsed when events() first asks for them. The folder is a
// callback asked again for each query, so a new setting takes effect without a new store.
VdirCalendarStore::VdirCalendarStore(std::function<QString()> folder, std::function<QStringList()> ownAddresses)
    : m_folder(std::move(folder))
    , m_ownAddresses(std::move(ownAddresses))
    , m_files(std::make_unique<VdirFileCache<std::shared_ptr<icalcomponent>>>(QStringLiteral("*.ics"), true, maxFiles,
                                                                             parseCalendar))
{
}

// Defined where VdirFileCache is a complete type, which the unique_ptr needs to delete it.
VdirCalendarStore::~VdirCalendarStore() = default;

int VdirCalendarStore::status() const
{
    return FolderAccess::status(m_folder());
}

QList<CalendarEntry> VdirCalendarStore::events(const QDateTime &from, const QDateTime &to) const
{
    QList<CalendarEntry> out;
    // A reversed range gives nothing, while from equal to to is allowed and asks what is on at
    // that instant.
    if (status() != FolderAccess::granted || to < from)
        return out;
    QStringList ownAddresses;
    // The callback may be unset. Blank addresses are dropped, since one would match an attendee
    // whose value is empty.
    for (const QString &address : m_ownAddresses ? m_ownAddresses() : QStringList())
        if (!address.trimmed().isEmpty())
            ownAddresses << address.trimmed();
    // Lives for one query: "displayname" is read once per folder rather than once per file, and a
    // later query sees a new name.
    QHash<QString, QStringList> addressesOf; // by calendar folder

    QList<CalendarEntry> found;
    std::lock_guard lock(m_mutex);
    const QString root = m_folder();
    for (const auto &[path, parsed] : m_files->files(root)) {
        icalcomponent *calendar = parsed.get();
        if (!calendar)
            continue;
        const QString folder = QFileInfo(path).absolutePath();
        auto own = addressesOf.constFind(folder);
        if (own == addressesOf.constEnd()) {
            QStringList addresses = ownAddresses;
            // Files directly in the root are matched against the user's own addresses alone; the
            // root's name is not taken as an address.
            if (QDir(root).absolutePath() != folder)
                if (const QString address = folderAddress(folder); !address.isEmpty())
                    addresses << address;
            own = addressesOf.insert(folder, addresses);
        }
        QList<icalcomponent *> events;
        // A file may hold a bare VEVENT with no VCALENDAR around it; the root component is then
        // the event itself.
        if (icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT)
            events << calendar;
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events << event;
        // Instances that have their own component replace the master's occurrence, matched
        // by the instant the RECURRENCE-ID names, read in its own zone.
        QSet<QString> overridden;
        // Runs over the whole file before anything is expanded, because a replacement may stand
        // before or after its master. Cancelled replacements are entered as well.
        for (icalcomponent *event : events) {
            icalproperty *property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (!property)
                continue;
            const icaltimetype recurrence = icalproperty_get_recurrenceid(property);
            if (!icaltime_is_null_time(recurrence))
                overridden.insert(occurrenceKey(QString::fromUtf8(icalcomponent_get_uid(event)),
                                                TimeFrame::of(recurrence, property, calendar).instant(recurrence),
                                                recurrence.is_date));
        }
        for (icalcomponent *event : events) {
            // A cancelled instance adds no entry, and its key from the pass above also hides the
            // master's occurrence, so that one date disappears from the series.
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
                continue;
            if (icaltime_is_null_time(icalcomponent_get_dtstart(event)))
                continue;
            // A component without a RECURRENCE-ID is treated as the master of its UID.
            expand(event, calendar, from, to, overridden, QString::fromUtf8(icalcomponent_get_uid(event)),
                   icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) == nullptr,
                   declinedBy(event, *own), found);
        }
    }
    // expand() lets some neighbours through, so the exact test is here. For 10:00 to 12:00, an
    // event from 09:00 to 10:00 and one from 12:00 to 13:00 are out, and one without length at
    // 11:00 is in. For the single instant 10:00, 10:00 to 11:00 is in and 09:00 to 10:00 is out.
    for (const auto &event : found) {
        // Overlapping the range: it ends after the range starts and starts before it ends.
        const bool overlaps = from == to ? event.start <= from && (event.end > from || event.start == from)
                                         : event.start < to && (event.end > from || (event.end == event.start && event.start >= from));
        if (overlaps)
            out << event;
    }
    return out;
}
