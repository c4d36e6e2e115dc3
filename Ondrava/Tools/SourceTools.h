#pragma once

#include "SourceContext.h"
#include "Tool.h"

#include <functional>
#include <memory>

// Reads the events of the user's calendars; the stand-in for the system calendar store.
class CalendarSource
{
public:
    virtual ~CalendarSource() = default;
    // Whether the calendars may be read at all (the folders exist and are readable).
    virtual bool isReadable() const = 0;
    // The events from local midnight of `start` to local midnight `days` days later,
    // repeating events expanded, events the user declined left out.
    virtual QList<SourceContext::Event> events(const Day &start, int days) const = 0;
};

// iCalendar "vdir" folders: every .ics file below the folder, one calendar per subfolder.
class VdirCalendarSource : public CalendarSource
{
public:
    // `ownAddress` is the user's address, to drop events the user declined.
    VdirCalendarSource(std::function<QString()> folder, std::function<QString()> ownAddress);

    bool isReadable() const override;
    QList<SourceContext::Event> events(const Day &start, int days) const override;

private:
    std::function<QString()> m_folder;
    std::function<QString()> m_ownAddress;
};

inline constexpr const char kCalendarReadFolderKey[] = "calendar.readFolder";
inline constexpr const char kCalendarOwnAddressKey[] = "calendar.ownAddress";
// The data-source switch of calendar reading.
inline constexpr const char kCalendarReadSwitchKey[] = "src.calendar";

// The setting "calendar.readFolder", by default the calendars folder under the data folder.
QString calendarReadFolder();
// The reader over the folder and address settings.
std::shared_ptr<CalendarSource> defaultCalendarSource();

// "get_calendar_events"; `calendarRead` is the user's switch of calendar reading.
ToolList sourceTools(std::function<bool()> calendarRead, std::shared_ptr<CalendarSource> calendar);
