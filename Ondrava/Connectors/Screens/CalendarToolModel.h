#pragma once

#include "CalendarEvent.h"
#include "Day.h"
#include "HolidayStore.h"
#include "LunarCalendar.h"
#include "SourceContext.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CalendarServices;

// One cell of the month grid, as the view draws it.
struct CalendarCell
{
    Day day;
    bool inMonth = false;
    bool isToday = false;
    bool selected = false;
    bool isOff = false;
    bool isRestDay = false;
    QString label;
    // "accent" for a holiday's day off, "term" for a solar term, else "tertiary".
    QString labelTone;
    // "off", "work" or empty; with the holiday's name.
    QString badge;
    QString holiday;
    // The distinct kinds of the day's items, by raw text ("birthday", "document", "reminder").
    QStringList dots;

    bool operator==(const CalendarCell &) const = default;
};

// The 70 days of the grid; the view shows the first `weeks` rows of them.
class CalendarGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        DateRole = Qt::UserRole + 1, NumberRole, InMonthRole, TodayRole, SelectedRole, OffRole, RestRole, LabelRole,
        LabelToneRole, BadgeRole, HolidayRole, DotsRole
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CalendarCell> &cells() const { return m_cells; }
    // Same number of rows every time, so only the values change.
    void setCells(QList<CalendarCell> cells);
    // The roles whose values differ between two cells.
    static QList<int> changedRoles(const CalendarCell &a, const CalendarCell &b);

private:
    QList<CalendarCell> m_cells;
};

// The month calendar: the shown month and the selected day, the three display switches, the
// grid with its holiday marks, lunar labels and item dots, and the selected day's panel.
class CalendarToolModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CalendarServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY contentChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY contentChanged)
    Q_PROPERTY(int weeks READ weeks NOTIFY weeksChanged)
    Q_PROPERTY(QAbstractListModel *days READ days CONSTANT)
    Q_PROPERTY(bool showLunar READ showLunar WRITE setShowLunar NOTIFY switchesChanged)
    Q_PROPERTY(bool showCN READ showCN WRITE setShowCN NOTIFY switchesChanged)
    Q_PROPERTY(bool showUS READ showUS WRITE setShowUS NOTIFY switchesChanged)
    // The day panel.
    Q_PROPERTY(QString selectedDate READ selectedDate NOTIFY contentChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY contentChanged)
    Q_PROPERTY(QString selectedLunar READ selectedLunar NOTIFY contentChanged)
    // "off", "work", "unpublished" or empty, with its text.
    Q_PROPERTY(QString chinaKind READ chinaKind NOTIFY contentChanged)
    Q_PROPERTY(QString chinaText READ chinaText NOTIFY contentChanged)
    // The selected day's festival (春节, 中秋节…), or empty.
    Q_PROPERTY(QString festival READ festival NOTIFY contentChanged)
    Q_PROPERTY(QStringList usTags READ usTags NOTIFY contentChanged)
    // {kind, title, detail} per item of the selected day.
    Q_PROPERTY(QVariantList items READ itemRows NOTIFY contentChanged)
    // The calendars' events of the shown weeks are being read.
    Q_PROPERTY(bool eventsLoading READ eventsLoading NOTIFY eventsLoadingChanged)

public:
    explicit CalendarToolModel(QObject *parent = nullptr);
    CalendarToolModel(CalendarServices *services, QObject *parent = nullptr);

    static constexpr int GridRows = 10;
    static constexpr double RowHeight = 72;
    static constexpr double RowSpacing = 6;

    // The Monday on or before the 1st and the days after it: `rows` weeks (6 below 7 rows).
    static QList<Day> gridDays(qint64 year, int month, int rows);
    // The rows that fit a grid area `height` high: 6 to 10.
    static int weekRows(double height);
    // The small label of a day cell; `festival` is the day's festival while China's holidays are shown.
    static QString cellLabel(const Day &day, const std::optional<Holidays::CNDay> &entry,
                             const std::optional<QString> &festival, const QStringList &usNames,
                             const Holidays::CNIndex &index, bool showLunar);
    // The question about a day that goes to the assistant.
    static QString askPrompt(const Day &day, const QList<CalendarEvent> &items, const std::optional<LunarDate> &lunar);

    CalendarServices *services() const { return m_services; }
    void setServices(CalendarServices *services);

    QString monthTitle() const;
    QStringList weekdays() const;
    int weeks() const { return m_weeks; }
    QAbstractListModel *days() { return &m_grid; }
    const CalendarGridModel &grid() const { return m_grid; }
    bool showLunar() const { return m_showLunar; }
    bool showCN() const { return m_showCN; }
    bool showUS() const { return m_showUS; }
    void setShowLunar(bool value);
    void setShowCN(bool value);
    void setShowUS(bool value);

    Day selected() const { return m_selected; }
    qint64 shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    QString selectedDate() const { return m_selected.description(); }
    QString selectedTitle() const;
    QString selectedLunar() const;
    QString chinaKind() const { return m_chinaKind; }
    QString chinaText() const { return m_chinaText; }
    QString festival() const { return m_festival; }
    QStringList usTags() const { return m_usTags; }
    QVariantList itemRows() const;
    const QList<CalendarEvent> &selectedItems() const { return m_selectedItems; }
    const CalendarDayItems &dayItems() const { return m_items; }
    bool eventsLoading() const { return m_eventsRead.has_value(); }

    Q_INVOKABLE void stepMonth(int n);
    Q_INVOKABLE void goToToday();
    Q_INVOKABLE void moveSelection(int n);
    Q_INVOKABLE void selectDay(const QString &date);
    Q_INVOKABLE void setGridHeight(double height);
    // What the panel's rows and button do; `closeFirst` runs before (the floating panel's hide).
    Q_INVOKABLE void openItem(int index);
    Q_INVOKABLE void askAssistant();
    // Rebuilds the grid and the panel (records, switches, holidays or today changed).
    Q_INVOKABLE void rebuild();

signals:
    void servicesChanged();
    void contentChanged();
    void weeksChanged();
    void switchesChanged();
    void eventsLoadingChanged();
    // The view closes its floating panel before handing over to the main window.
    void handingOver();

private:
    // The records are read again; month steps and switches reuse what was read.
    void reload();
    void select(const Day &day, bool followMonth);
    void storeSwitch(const char *key, bool value);
    // Waits for the next day of the services' clock, at most an hour at a time.
    void awaitNextDay();
    void dayTurned();

    // The calendars' events are read off the GUI thread, one read at a time: a read for weeks
    // no longer shown, or from before the services said the events changed, is dropped and
    // the shown weeks are read next.
    struct EventsWindow
    {
        Day from;
        int days = 0;
        quint64 version = 0;
        bool operator==(const EventsWindow &) const = default;
    };
    // The records' items of the weeks shown are read the same way, on a worker over a reader of
    // its own (a heavy store has thousands of reminders, people and documents).
    struct RecordsWindow
    {
        Day from;
        int days = 0;
        quint64 version = 0;
        std::optional<qint64> self;
        bool operator==(const RecordsWindow &) const = default;
    };
    void readRecords(const RecordsWindow &window);
    void recordsRead(const RecordsWindow &window, CalendarDayItems items);
    void readEvents(const EventsWindow &window);
    void eventsRead(const EventsWindow &window, QList<SourceContext::Event> events);
    void noteLoading();

    QPointer<CalendarServices> m_services;
    qint64 m_year = 1970;
    int m_month = 1;
    Day m_selected;
    int m_weeks = 6;
    bool m_showLunar = true;
    bool m_showCN = true;
    bool m_showUS = true;
    CalendarDayItems m_recordItems;
    std::optional<RecordsWindow> m_recordsShown;
    std::optional<RecordsWindow> m_recordsRead;
    quint64 m_recordsVersion = 0;
    CalendarGridModel m_grid;
    CalendarDayItems m_items;
    QList<CalendarEvent> m_selectedItems;
    QString m_chinaKind;
    QString m_chinaText;
    QString m_festival;
    QStringList m_usTags;
    QList<QMetaObject::Connection> m_connections;
    QList<SourceContext::Event> m_events;
    std::optional<EventsWindow> m_eventsShown;
    std::optional<EventsWindow> m_eventsRead;
    quint64 m_eventsVersion = 0;
    bool m_building = false;
    bool m_loadingNoted = false;
    // The day the grid took as today, and the wait for the next one: a calendar left open
    // overnight marks the new day.
    Day m_today;
    QTimer m_nextDay;
};
