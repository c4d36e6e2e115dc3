#include "CalendarStore.h"

#include "FolderAccess.h"
#include "VdirFolderWatch.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <libical/ical.h>

namespace {

struct Expansion
{
    QList<CalendarEntry> *out;
    icalcomponent *event;
    const QSet<QString> *overridden; // "uid|start" of instances replaced by their own component
    QString uid;
    bool master = false;
    bool declined = false;
    int count = 0;
};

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
        if (status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED)
            return true;
    }
    return false;
}

QDateTime localMidnight(time_t utcMidnight)
{
    return QDateTime(QDateTime::fromSecsSinceEpoch(utcMidnight, Qt::UTC).date(), QTime(0, 0));
}

void addOccurrence(icalcomponent *, icaltime_span *span, void *data)
{
    auto *expansion = static_cast<Expansion *>(data);
    if (expansion->count >= VdirCalendarStore::maxInstances)
        return;
    if (expansion->master && expansion->overridden->contains(expansion->uid + u'|' + QString::number(span->start)))
        return;
    ++expansion->count;
    icalcomponent *event = expansion->event;
    CalendarEntry out;
    out.title = QString::fromUtf8(icalcomponent_get_summary(event));
    out.location = QString::fromUtf8(icalcomponent_get_location(event));
    out.allDay = icalcomponent_get_dtstart(event).is_date;
    out.declinedByUser = expansion->declined;
    if (out.allDay) {
        // Dates are spans at UTC midnight; the event covers those days in local time.
        out.start = localMidnight(span->start);
        out.end = localMidnight(std::max<time_t>(span->end, span->start + 86400));
    } else {
        out.start = QDateTime::fromSecsSinceEpoch(span->start).toLocalTime();
        out.end = QDateTime::fromSecsSinceEpoch(std::max(span->end, span->start)).toLocalTime();
    }
    expansion->out->append(out);
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

std::shared_ptr<icalcomponent> parseCalendar(const QString &path)
{
    QFile file(path);
    if (file.size() > VdirCalendarStore::maxFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    if (!isUtf8(text))
        return {};
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    if (!calendar)
        return {};
    return {calendar, icalcomponent_free};
}

} // namespace

VdirCalendarStore::VdirCalendarStore(std::function<QString()> folder, std::function<QString()> ownAddress)
    : m_folder(std::move(folder))
    , m_ownAddress(std::move(ownAddress))
    , m_files(std::make_unique<VdirFileCache<std::shared_ptr<icalcomponent>>>(QStringLiteral("*.ics"), true, maxFiles,
                                                                             parseCalendar))
{
}

VdirCalendarStore::~VdirCalendarStore() = default;

int VdirCalendarStore::status() const
{
    return FolderAccess::status(m_folder());
}

QList<CalendarEntry> VdirCalendarStore::events(const QDateTime &from, const QDateTime &to) const
{
    QList<CalendarEntry> out;
    if (status() != FolderAccess::granted || to < from)
        return out;
    icaltimezone *utc = icaltimezone_get_utc_timezone();
    // A day of slack on both sides catches all-day dates, which are spans at UTC midnight.
    const icaltimetype rangeStart = icaltime_from_timet_with_zone(from.toSecsSinceEpoch() - 86400, 0, utc);
    const icaltimetype rangeEnd = icaltime_from_timet_with_zone(to.toSecsSinceEpoch() + 86400, 0, utc);
    const QString address = m_ownAddress ? m_ownAddress().trimmed() : QString();

    QList<CalendarEntry> found;
    for (const auto &[path, parsed] : m_files->files(m_folder())) {
        icalcomponent *calendar = parsed.get();
        if (!calendar)
            continue;
        QList<icalcomponent *> events;
        if (icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT)
            events << calendar;
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events << event;
        // Instances that have their own component replace the master's occurrence.
        QSet<QString> overridden;
        for (icalcomponent *event : events) {
            const icaltimetype recurrence = icalcomponent_get_recurrenceid(event);
            if (!icaltime_is_null_time(recurrence))
                overridden.insert(QString::fromUtf8(icalcomponent_get_uid(event)) + u'|'
                                  + QString::number(icaltime_as_timet_with_zone(recurrence, recurrence.zone ? recurrence.zone : utc)));
        }
        for (icalcomponent *event : events) {
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
                continue;
            if (icaltime_is_null_time(icalcomponent_get_dtstart(event)))
                continue;
            Expansion expansion{&found, event, &overridden, QString::fromUtf8(icalcomponent_get_uid(event)),
                                icaltime_is_null_time(icalcomponent_get_recurrenceid(event)) != 0,
                                declinedBy(event, address)};
            icalcomponent_foreach_recurrence(event, rangeStart, rangeEnd, addOccurrence, &expansion);
        }
    }
    for (const auto &event : found) {
        // Overlapping the range: it ends after the range starts and starts before it ends.
        const bool overlaps = from == to ? event.start <= from && (event.end > from || event.start == from)
                                         : event.start < to && (event.end > from || (event.end == event.start && event.start >= from));
        if (overlaps)
            out << event;
    }
    return out;
}
