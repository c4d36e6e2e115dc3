#pragma once

#include "Clock.h"
#include "Region.h"
#include "SelfPerson.h"
#include "AppWindows.h"
#include "Day.h"
#include "SourceContext.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppDefaults;
class DataStore;
class HolidayStore;
class SidebarNavigation;
class Navigator;

// What the month calendar reaches: the record store, the holiday table, the stored switches,
// the user's day and own person record, and the window's navigation. The application fills it
// from the container; tests hand in their own day, store and recorders.
class CalendarServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    struct Deps
    {
        DataStore *store = nullptr;
        HolidayStore *holidays = nullptr;
        AppDefaults *defaults = nullptr;
        const Clock *clock = &Clock::system();
        // The person record that stands for the user, whose birthday the calendar leaves out.
        const SelfPerson *selfPerson = &SelfPerson::none();
        // The user's region, which picks the holidays shown by default.
        const RegionSource *region = &RegionSource::system();
        // The window's navigation; null while the main window is not built.
        std::function<Navigator *()> navigator;
        std::function<SidebarNavigation *()> sidebarNavigation;
        AppWindows *windows = &AppWindows::none();
        // Runs the weekly holiday table refresh without waiting for it.
        std::function<void()> refreshHolidays;
        // The events of the user's calendars from `day` for `days` days, while calendar reading
        // is switched on, read off the GUI thread (a calendar folder may be slow or hostile);
        // none shows no events.
        std::function<QCoro::Task<QList<SourceContext::Event>>(Day day, int days)> events;
    };

    explicit CalendarServices(Deps deps, QObject *parent = nullptr);

    DataStore *store() const { return m_deps.store; }
    HolidayStore *holidays() const { return m_deps.holidays; }
    AppDefaults *defaults() const { return m_deps.defaults; }
    const RegionSource &region() const { return *m_deps.region; }
    QDateTime now() const;
    Day today() const;
    std::optional<qint64> selfPersonId() const;
    Navigator *navigator() const;
    SidebarNavigation *sidebarNavigation() const;
    void showMainWindow() const;
    void refreshHolidays() const;
    QCoro::Task<QList<SourceContext::Event>> events(Day day, int days) const;

signals:
    // What `events` gives may have changed (reading switched, calendars readable or not).
    void eventsChanged();

private:
    Deps m_deps;
};
