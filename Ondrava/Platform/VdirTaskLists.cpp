/*
 * Keeps to-do items as .ics files, with one subfolder of the root for each list. Reading goes
 * through a file cache that holds the parsed items without a list title; the title is added when
 * items are handed out. Adding and completing write a file in one step and then mark it as
 * touched, so the next read parses it again without waiting for the watcher. Completing works on a
 * fresh copy from disk, not on the cached items.
 */
#include "TaskLists.h"

#include "FolderAccess.h"
#include "VdirFolderWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUuid>

#include <libical/ical.h>

#include <memory>

namespace {

using Calendar = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

bool isUtf8TaskFile(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// Null when the file is too large, cannot be opened, is not UTF-8 or does not parse; callers test
// for that before using it.
Calendar readCalendar(const QString &path)
{
    QFile file(path);
    if (file.size() > VdirTaskLists::maxFileSize || !file.open(QIODevice::ReadOnly))
        return {nullptr, icalcomponent_free};
    const QByteArray text = file.readAll();
    if (!isUtf8TaskFile(text))
        return {nullptr, icalcomponent_free};
    return {icalparser_parse_string(text.constData()), icalcomponent_free};
}

QList<icalcomponent *> todosOf(icalcomponent *calendar)
{
    QList<icalcomponent *> out;
    // A file may consist of a bare VTODO without a calendar around it.
    if (icalcomponent_isa(calendar) == ICAL_VTODO_COMPONENT)
        out << calendar;
    for (icalcomponent *todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); todo;
         todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT))
        out << todo;
    return out;
}

TaskItem itemOf(icalcomponent *todo, const QString &list)
{
    TaskItem item;
    item.uid = QString::fromUtf8(icalcomponent_get_uid(todo));
    item.title = QString::fromUtf8(icalcomponent_get_summary(todo));
    item.notes = QString::fromUtf8(icalcomponent_get_description(todo));
    item.list = list;
    // Either sign is enough, as a file may carry a COMPLETED time without the matching status, or
    // the status alone.
    item.completed = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED
                     || icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) != nullptr;
    // Requires a DUE property, because icalcomponent_get_due can also work out a date from the
    // start and a duration.
    if (icalproperty *dueProperty = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype due = icalcomponent_get_due(todo);
        if (!icaltime_is_null_time(due) && icaltime_is_valid_time(due)) {
            // A plain date sets the day and leaves the time unset, which is how an item due on a
            // day differs from one due at midnight.
            if (due.is_date) {
                item.dueDay = QDate(due.year, due.month, due.day);
            } else if (!due.zone && !icaltime_is_utc(due)) {
                // A floating time is the user's own clock.
                item.dueDay = QDate(due.year, due.month, due.day);
                item.dueTime = QTime(due.hour, due.minute);
            } else {
                // Converted to local time before it is split, as the day can change: 23:30 UTC is
                // 07:30 on the next day at UTC+8. Seconds are dropped.
                const QDateTime local = QDateTime::fromSecsSinceEpoch(
                    icaltime_as_timet_with_zone(due, due.zone ? due.zone : icaltimezone_get_utc_timezone()));
                item.dueDay = local.date();
                item.dueTime = QTime(local.time().hour(), local.time().minute());
            }
            // Day and time are cleared together, so no time is left without its day.
            if (item.dueDay && !item.dueDay->isValid())
                item.dueDay.reset(), item.dueTime.reset();
        }
        Q_UNUSED(dueProperty);
    }
    return item;
}

// False on failure, with the message in error when the caller passed one.
bool writeCalendar(const QString &path, icalcomponent *calendar, QString *error)
{
    // This variant returns a buffer that the caller owns, so it is copied and then freed.
    char *text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(text);
    free(text);
    // Writes to a temporary file that replaces the target on commit. If opening or writing fails,
    // the commit is skipped and the old file stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QCoreApplication::translate("Ondrava", "无法写入任务列表：%1").arg(file.errorString());
        return false;
    }
    return true;
}

// The 0 says that this is a time and not a date. Milliseconds are lost, as the format counts whole
// seconds.
icaltimetype utcTime(const QDateTime &time)
{
    return icaltime_from_timet_with_zone(time.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// The items of one file, without their list's title.
QList<TaskItem> parseItems(const QString &path)
{
    // Fills the cache. The title stays empty because a list can be renamed through its
    // "displayname" without this file changing, which would leave a stored title out of date.
    QList<TaskItem> out;
    const Calendar calendar = readCalendar(path);
    if (!calendar)
        return out;
    for (icalcomponent *todo : todosOf(calendar.get())) {
        TaskItem item = itemOf(todo, QString());
        // Items without a UID are left out, since complete() has nothing else to find them by.
        if (!item.uid.isEmpty())
            out << item;
    }
    return out;
}

} // namespace

// Subfolders are included because the lists are subfolders of the root. Nothing is read until
// items are first asked for.
VdirTaskLists::VdirTaskLists(std::function<QString()> folder)
    : m_folder(std::move(folder))
    , m_files(std::make_unique<VdirFileCache<QList<TaskItem>>>(QStringLiteral("*.ics"), true, maxFiles, parseItems))
{
}

VdirTaskLists::~VdirTaskLists() = default;

// The pointers lead into the cache and may go stale when it is next updated, which happens on each
// call of this method. Callers therefore finish with one list before they ask for the next.
QList<std::pair<QString, const QList<TaskItem> *>> VdirTaskLists::itemFiles(const QString &folder) const
{
    QList<std::pair<QString, const QList<TaskItem> *>> out;
    const auto &files = m_files->files(m_folder());
    const QString prefix = QDir::cleanPath(folder) + u'/';
    // The sorted map puts the folder's paths side by side. With the prefix "/tasks/Home/", "a.ics"
    // is taken and "old/a.ics" is not, because of the further slash.
    for (auto it = files.lower_bound(prefix); it != files.end() && it->first.startsWith(prefix); ++it)
        if (it->first.indexOf(u'/', prefix.size()) < 0)
            out.append({it->first, &it->second});
    return out;
}

int VdirTaskLists::status() const
{
    return FolderAccess::status(m_folder(), true);
}

QList<VdirTaskLists::ListFolder> VdirTaskLists::listFolders() const
{
    QList<ListFolder> out;
    if (status() != FolderAccess::granted)
        return out;
    const QDir root(m_folder());
    for (const QFileInfo &info : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Readable)) {
        QString title;
        QFile name(QDir(info.filePath()).filePath(QStringLiteral("displayname")));
        // A missing file has size 0 and gets past the size test, but then fails to open, so the
        // folder's own name is used. A blank or oversized file ends the same way.
        if (name.size() <= 4096 && name.open(QIODevice::ReadOnly))
            title = QString::fromUtf8(name.readAll()).trimmed();
        if (title.isEmpty())
            title = info.fileName();
        out.append({title, info.filePath()});
    }
    // Sorted by title as the user's language orders it; directory order would mean nothing to a
    // reader.
    std::sort(out.begin(), out.end(), [](const ListFolder &a, const ListFolder &b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
    return out;
}

QStringList VdirTaskLists::lists() const
{
    QStringList out;
    for (const ListFolder &list : listFolders())
        out << list.title;
    return out;
}

QList<TaskItem> VdirTaskLists::openItems(const QStringList &lists) const
{
    QList<TaskItem> out;
    for (const ListFolder &list : listFolders()) {
        // An empty selection stands for all lists, not for none.
        if (!lists.isEmpty() && !lists.contains(list.title))
            continue;
        for (const auto &[path, items] : itemFiles(list.path))
            for (TaskItem item : *items)
                if (!item.completed) {
                    // Set on a copy, so the cached item keeps its empty title.
                    item.list = list.title;
                    out << item;
                }
    }
    return out;
}

std::optional<TaskItem> VdirTaskLists::add(const TaskDraft &draft, const QString &listTitle, QString *error)
{
    const auto folders = listFolders();
    // The title must match exactly. Two folders may show the same title, and then the first in
    // sorted order is used.
    const auto list = std::find_if(folders.begin(), folders.end(), [&](const ListFolder &f) { return f.title == listTitle; });
    if (list == folders.end()) {
        if (error)
            *error = QCoreApplication::translate("Ondrava", "没有可以写入的提醒事项列表");
        return std::nullopt;
    }
    // Serves as the file name as well, so a new item gets a file of its own and does not overwrite
    // another.
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Not owned by anything until the calendar below takes it, so a return added between here and
    // there would leak it.
    icalcomponent *todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_set_uid(todo, uid.toUtf8().constData());
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(todo, icalproperty_new_created(utcTime(now)));
    icalcomponent_set_summary(todo, draft.title.toUtf8().constData());
    if (!draft.notes.isEmpty())
        icalcomponent_set_description(todo, draft.notes.toUtf8().constData());
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    // A due time is used before a due date when both are set, and only a due time gets an alarm.
    if (draft.dueAt) {
        icalcomponent_add_property(todo, icalproperty_new_due(utcTime(*draft.dueAt)));
        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(draft.title.toUtf8().constData()));
        // Starts as an offset of zero; filling in the time turns it into an absolute trigger, so
        // the alarm goes off at the due instant.
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.time = utcTime(*draft.dueAt);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(todo, alarm);
    } else if (draft.dueDate) {
        icaltimetype date = icaltime_null_date();
        date.year = draft.dueDate->year();
        date.month = draft.dueDate->month();
        date.day = draft.dueDate->day();
        icalproperty *due = icalproperty_new_due(date);
        // DUE is a date-time unless its VALUE parameter says otherwise, so a bare date has to be
        // marked as one.
        icalproperty_add_parameter(due, icalparameter_new_value(ICAL_VALUE_DATE));
        icalcomponent_add_property(todo, due);
    }
    // The argument list ends with a null pointer. The calendar now holds the item and its alarm,
    // and the owner on the next line frees them all together.
    icalcomponent *calendar = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                  icalproperty_new_prodid("-//Ondrava//Ondrava//EN"), todo, nullptr);
    const Calendar owned(calendar, icalcomponent_free);
    const QString path = QDir(list->path).filePath(uid + QStringLiteral(".ics"));
    if (!writeCalendar(path, calendar, error))
        return std::nullopt;
    // Only after the write has succeeded; the new file is then found by the next read even if the
    // folder's signal has not arrived.
    m_files->touch(path);
    // Built from the component just written, so the caller gets the due time back as local day and
    // time, just as a later read gives it.
    return itemOf(todo, list->title);
}

std::optional<TaskItem> VdirTaskLists::complete(const QString &uid, QString *error)
{
    // An empty UID would match a to-do that has none.
    if (uid.isEmpty())
        return std::nullopt;
    for (const ListFolder &list : listFolders()) {
        for (const auto &[path, items] : itemFiles(list.path)) {
            // The cached items decide which files are worth opening; the others are not read from
            // disk.
            if (std::none_of(items->begin(), items->end(), [&](const TaskItem &item) { return item.uid == uid; }))
                continue;
            // The file is read again, so the write keeps whatever else it holds as it is now.
            const Calendar calendar = readCalendar(path);
            if (!calendar)
                continue;
            // The cache may lag behind the disk. If the UID is no longer in the fresh copy,
            // nothing is written and the search goes on.
            for (icalcomponent *todo : todosOf(calendar.get())) {
                if (QString::fromUtf8(icalcomponent_get_uid(todo)) != uid)
                    continue;
                // Clears the old values first, repeats included, so the item does not end up with
                // two statuses. Asking for the first property each time avoids walking on from one
                // that was just removed.
                for (icalproperty_kind kind : {ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY})
                    while (icalproperty *old = icalcomponent_get_first_property(todo, kind)) {
                        icalcomponent_remove_property(todo, old);
                        // Removing a property only detaches it from the component; it must be
                        // freed separately.
                        icalproperty_free(old);
                    }
                icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
                icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(QDateTime::currentDateTimeUtc())));
                icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
                // A failed write leaves the cached items as they were, since only the fresh copy
                // was changed.
                if (!writeCalendar(path, calendar.get(), error))
                    return std::nullopt;
                m_files->touch(path);
                return itemOf(todo, list.title);
            }
        }
    }
    // Not found: error stays untouched, so a caller can tell this from a failed write.
    return std::nullopt;
}
