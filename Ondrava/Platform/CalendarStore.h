#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

template<typename Parsed>
class VdirFileCache;
struct icalcomponent_impl;

// One event occurrence as a calendar holds it; repeating events come as one per instance.
struct CalendarEntry
{
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString location;
    // The user's own attendance says declined.
    bool declinedByUser = false;
};

// The user's calendars, read only.
class CalendarStore
{
public:
    virtual ~CalendarStore() = default;
    // 3 readable, 2 there but not readable, 0 not there (FolderAccess).
    virtual int status() const = 0;
    // The occurrences that overlap [from, to); an empty range takes those
    // going on at that instant.
    virtual QList<CalendarEntry> events(const QDateTime &from, const QDateTime &to) const = 0;
};

class NullCalendarStore : public CalendarStore
{
public:
    int status() const override { return 0; }
    QList<CalendarEntry> events(const QDateTime &, const QDateTime &) const override { return {}; }
};

// iCalendar "vdir" folders: every .ics file below the folder, one calendar per subfolder,
// each parsed once and kept current with a file watcher.
// Files come from outside: large files, symbolic links and damaged files are skipped.
class VdirCalendarStore : public CalendarStore
{
public:
    // `ownAddresses` are the user's mail addresses, to mark the events the user declined. A
    // calendar folder named after an address (its folder name or its "displayname" file, as
    // vdirsyncer writes them) is that address's own calendar: its attendee is the user too.
    VdirCalendarStore(std::function<QString()> folder, std::function<QStringList()> ownAddresses);
    ~VdirCalendarStore() override;

    int status() const override;
    QList<CalendarEntry> events(const QDateTime &from, const QDateTime &to) const override;

    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    static constexpr int maxFiles = 20000;
    // Occurrences of one repeating event within one read.
    static constexpr int maxInstances = 1000;
    // Steps of one repeat rule within one read: a rule with COUNT is walked from its start.
    static constexpr int maxSteps = 20000;

private:
    std::function<QString()> m_folder;
    std::function<QStringList()> m_ownAddresses;
    // Each file parsed once and read again when the watcher says it changed.
    std::unique_ptr<VdirFileCache<std::shared_ptr<icalcomponent_impl>>> m_files;
    // Reads may come from a worker thread while another is under way.
    mutable std::mutex m_mutex;
};
