#pragma once

#include "Day.h"
#include "SourceContext.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class AppDefaults;
class CalendarStore;
class FolderChooser;
struct CalendarEntry;

inline constexpr const char kCalendarReadFolderKey[] = "calendar.readFolder";
inline constexpr const char kCalendarOwnAddressKey[] = "calendar.ownAddress";
// The signed-in account's address (the account writes it).
inline constexpr const char kCloudEmailKey[] = "cloud.email";

// Read-only access to the user's calendars. Stores nothing: events are read when asked for.
// Whether reading is switched on is the callers' business (DataSources); the access of the
// calendar folder is checked on every read.
class CalendarReader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
public:
    CalendarReader(std::shared_ptr<CalendarStore> store, std::shared_ptr<FolderChooser> chooser, AppDefaults &defaults,
                   QObject *parent = nullptr);
    ~CalendarReader() override;

    // 3 when the calendars can be read; as last read (refreshStatus, requestAccess).
    int status() const { return m_status; }
    // Reads the access again; observers hear of a change only.
    void refreshStatus();
    // True at once when the calendars can be read; else asks for the calendar folder (preset
    // to the setting) and stores the choice; true when they can be read afterwards.
    QCoro::Task<bool> requestAccess();

    // The events from 00:00 of `day` to 00:00 of the day `days` later, local time, without
    // those the user declined; unsorted and uncut. Empty unless the calendars can be read.
    QList<SourceContext::Event> events(const Day &day, int days) const;
    // The same, read on a pooled thread: a large calendar folder never holds up the interface.
    QCoro::Task<QList<SourceContext::Event>> readEvents(const Day &day, int days) const;
    // The snapshot of one occurrence, or nothing when the user declined it.
    static std::optional<SourceContext::Event> makeEvent(const CalendarEntry &entry);

    // The setting "calendar.readFolder", else "calendars" under the data folder.
    QString folder() const;
    static QString folderIn(AppDefaults &defaults);
    // The user's own mail addresses, to leave out the meetings the user declined: those of
    // the setting "calendar.ownAddress" (separated by commas, semicolons or blanks) and the
    // signed-in account's.
    static QStringList ownAddressesIn(AppDefaults &defaults);
    QString ownAddress() const;
    void setOwnAddress(const QString &text);

signals:
    void statusChanged();

private:
    std::shared_ptr<CalendarStore> m_store;
    std::shared_ptr<FolderChooser> m_chooser;
    AppDefaults &m_defaults;
    int m_status = 0;
};
