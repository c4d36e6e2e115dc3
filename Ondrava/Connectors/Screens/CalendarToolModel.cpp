/*
 * Keeps a month sheet of day cells and a panel for the selected day up to date. Changes of month,
 * selection, switches, records, events or date end in rebuild(), which starts the reads for the
 * weeks shown, merges what has been read so far and hands the cells to the grid model. Reads may
 * end later; their handlers check the window and its version, then call rebuild() again. Raising a
 * version makes earlier results stale, and has to come before the rebuild that is to read afresh.
 */
#include "CalendarToolModel.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "CalendarLabels.h"
#include "CalendarServices.h"
#include "DataStore.h"
#include "Document.h"
#include "SidebarNavigation.h"
#include "Navigator.h"
#include "Person.h"
#include "PlaceholderText.h"
#include "Region.h"
#include "Reminder.h"

#include <QPointer>

#include <QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

const char *const ShowLunarKey = "calendar.showLunar";
const char *const ShowCNKey = "calendar.showCN";
const char *const ShowUSKey = "calendar.showUS";

// rebuild() takes 6 and 7 as the weekend, so weekdayIndex() has to count from 0 on Monday.
int isoWeekday(const Day &day)
{
    return day.weekdayIndex() + 1;
}

bool english()
{
    return currentLanguage() == u"en";
}

// A joint holiday is cut to its first name: "国庆节、中秋节" gives "国庆节". A name without the mark is
// returned whole.
QString upToFirstComma(const QString &name)
{
    const int at = name.indexOf(u'、');
    return at < 0 ? name : name.left(at);
}

} // namespace

int CalendarGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant CalendarGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const CalendarCell &cell = m_cells.at(index.row());
    switch (role) {
    case DateRole:
        return cell.day.description();
    case NumberRole:
        return cell.day.day;
    case InMonthRole:
        return cell.inMonth;
    case TodayRole:
        return cell.isToday;
    case SelectedRole:
        return cell.selected;
    case OffRole:
        return cell.isOff;
    case RestRole:
        return cell.isRestDay;
    case LabelRole:
        return cell.label;
    case LabelToneRole:
        return cell.labelTone;
    case BadgeRole:
        return cell.badge;
    case HolidayRole:
        return cell.holiday;
    case DotsRole:
        return cell.dots;
    }
    return {};
}

QHash<int, QByteArray> CalendarGridModel::roleNames() const
{
    return {{DateRole, "date"},         {NumberRole, "number"}, {InMonthRole, "inMonth"},   {TodayRole, "isToday"},
            {SelectedRole, "selected"}, {OffRole, "isOff"},     {RestRole, "isRestDay"},    {LabelRole, "label"},
            {LabelToneRole, "labelTone"}, {BadgeRole, "badge"}, {HolidayRole, "holiday"},   {DotsRole, "dots"}};
}

void CalendarGridModel::setCells(QList<CalendarCell> cells)
{
    // A new row count, as on the first fill, cannot be told as changed data, so the view starts
    // over.
    if (cells.size() != m_cells.size()) {
        beginResetModel();
        m_cells = std::move(cells);
        endResetModel();
        return;
    }
    // Only the cells that changed are told, with the roles that changed: a month's records
    // read again change a few dots, and every value told costs the view its bindings.
    const QList<CalendarCell> before = std::exchange(m_cells, std::move(cells));
    // Neighbouring changed cells go out as one signal with the union of their roles. Moving the
    // selection from row 10 to row 11 sends one signal for 10 to 11; moving it from 10 to 20 sends
    // two.
    for (int row = 0; row < m_cells.size();) {
        if (m_cells.at(row) == before.at(row)) {
            ++row;
            continue;
        }
        QList<int> roles;
        int end = row;
        for (; end < m_cells.size() && !(m_cells.at(end) == before.at(end)); ++end) {
            for (const int role : changedRoles(before.at(end), m_cells.at(end)))
                if (!roles.contains(role))
                    roles.append(role);
        }
        emit dataChanged(index(row), index(end - 1), roles);
        row = end;
    }
}

// Has to cover each field that data() serves. A field left out would go untold whenever another
// role is listed, and the view would keep its old value; only an empty role list means all roles
// to Qt.
QList<int> CalendarGridModel::changedRoles(const CalendarCell &a, const CalendarCell &b)
{
    QList<int> roles;
    const auto note = [&](bool differs, Role role) {
        if (differs)
            roles.append(role);
    };
    note(a.day != b.day, DateRole);
    note(a.day.day != b.day.day, NumberRole);
    note(a.inMonth != b.inMonth, InMonthRole);
    note(a.isToday != b.isToday, TodayRole);
    note(a.selected != b.selected, SelectedRole);
    note(a.isOff != b.isOff, OffRole);
    note(a.isRestDay != b.isRestDay, RestRole);
    note(a.label != b.label, LabelRole);
    note(a.labelTone != b.labelTone, LabelToneRole);
    note(a.badge != b.badge, BadgeRole);
    note(a.holiday != b.holiday, HolidayRole);
    note(a.dots != b.dots, DotsRole);
    return roles;
}

CalendarToolModel::CalendarToolModel(QObject *parent) : QObject(parent)
{
    // Single shot, because dayTurned() works out a new wait each time. Qt's default coarse timers
    // may be off by 5 percent, which is 3 minutes on an hour's wait.
    m_nextDay.setSingleShot(true);
    m_nextDay.setTimerType(Qt::PreciseTimer);
    connect(&m_nextDay, &QTimer::timeout, this, &CalendarToolModel::dayTurned);
}

CalendarToolModel::CalendarToolModel(CalendarServices *services, QObject *parent) : CalendarToolModel(parent)
{
    setServices(services);
}

void CalendarToolModel::setServices(CalendarServices *services)
{
    if (m_services == services)
        return;
    // The former services and their store may live on, and would go on triggering rebuilds here if
    // their connections stayed.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_services = services;
    // An events read still running for the former services now carries an old version, so
    // eventsRead() drops its result.
    ++m_eventsVersion;
    m_events.clear();
    m_eventsShown.reset();
    if (services) {
        if (AppDefaults *defaults = services->defaults()) {
            // Assigned directly, not through the setters: those would write the values back and
            // turn the region's default for the US switch into a stored choice.
            m_showLunar = defaults->boolean(QString::fromLatin1(ShowLunarKey), true);
            m_showCN = defaults->boolean(QString::fromLatin1(ShowCNKey), true);
            // Users in China rarely need the US federal holidays until they switch them on.
            m_showUS = defaults->boolean(QString::fromLatin1(ShowUSKey), services->region().current() != Region::cn);
        }
        const Day today = services->today();
        m_year = today.year;
        m_month = today.month;
        m_selected = today;
        m_today = today;
        if (DataStore *store = services->store()) {
            m_connections << connect(store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
                // One matching model is enough, so the return ends the loop after a single
                // rebuild. The version goes up first; otherwise rebuild() would find these weeks
                // already shown and read nothing.
                for (const char *model : {"Reminder", "Person", "Document"}) {
                    if (models.contains(QString::fromLatin1(model))) {
                        reload();
                        return rebuild();
                    }
                }
            });
        }
        m_connections << connect(services, &CalendarServices::eventsChanged, this, [this] {
            // What was read may no longer be shown (reading switched off): it goes at once.
            ++m_eventsVersion;
            m_events.clear();
            m_eventsShown.reset();
            rebuild();
        });
        if (HolidayStore *holidays = services->holidays())
            m_connections << connect(holidays, &HolidayStore::indexChanged, this, &CalendarToolModel::rebuild);
        // Comes after the connection to indexChanged, so that a refresh reporting at once is
        // heard.
        services->refreshHolidays();
    }
    // Records read from the former store carry the old version from here on, so the rebuild below
    // reads again.
    reload();
    emit servicesChanged();
    emit switchesChanged();
    rebuild();
    awaitNextDay();
}

void CalendarToolModel::awaitNextDay()
{
    if (!m_services) {
        m_nextDay.stop();
        return;
    }
    // At most an hour: a machine that slept through midnight, or a new time zone, is caught up
    // within it. At least a second, should the next midnight not exist in the local zone.
    constexpr qint64 longestWaitMs = 60 * 60 * 1000;
    const QDateTime next = m_services->today().adding(1).localDate(0);
    // At 22:30 the cap gives a wake at 23:30, and then one for the 30 minutes left. An invalid
    // midnight makes msecsTo() return 0, which the lower bound lifts to 1000 ms, so the timer does
    // not spin.
    m_nextDay.start(int(std::clamp<qint64>(m_services->now().msecsTo(next), 1000, longestWaitMs)));
}

void CalendarToolModel::dayTurned()
{
    const Day today = m_services ? m_services->today() : m_today;
    // A wake before midnight finds the same day and only starts the next wait.
    if (today != m_today) {
        // A selection still on the day that was today goes with it; a day the user chose stays.
        const bool followed = m_selected == m_today;
        // Overwritten only after the comparison above, which needs the day that was today.
        m_today = today;
        // The sheet follows as well: when 31 January turns into 1 February, February is shown.
        if (followed)
            select(today, true);
        else
            rebuild();
    }
    awaitNextDay();
}

QString CalendarToolModel::monthTitle() const
{
    return ::monthTitle(m_year, m_month);
}

QStringList CalendarToolModel::weekdays() const
{
    return weekdaySymbols();
}

QList<Day> CalendarToolModel::gridDays(qint64 year, int month, int rows)
{
    return Day::monthSheet(year, month, rows < 7 ? 6 : rows);
}

// The number of weeks that fit, from 6 up to GridRows; a zero, negative or non-finite height gives
// 6. n rows have only n - 1 gaps, so one spacing is added before dividing. Were rows 40 high and 4
// apart, 7 rows would need 304, and (304 + 4) / 44 = 7.
int CalendarToolModel::weekRows(double height)
{
    if (!std::isfinite(height) || height <= 0)
        return 6;
    const double fit = std::floor((height + RowSpacing) / (RowHeight + RowSpacing));
    if (fit <= 5)
        return 6;
    // The limit is applied while the value is still a double, since a huge height could overflow
    // the int.
    return int(std::min(fit, double(GridRows)));
}

// A cell has room for one label and takes the first that applies: festival, start of a holiday,
// solar term or lunar day, US holiday. The lunar branch returns in each case, so with lunar labels
// on a US name appears only in the day panel.
QString CalendarToolModel::cellLabel(const Day &day, const std::optional<Holidays::CNDay> &entry,
                                     const std::optional<QString> &festival, const QStringList &usNames,
                                     const Holidays::CNIndex &index, bool showLunar)
{
    // Before the table's name: 除夕 and 春节 stay apart inside one holiday, and years the table
    // does not cover still name their festivals.
    if (festival)
        return holidayDisplayName(*festival);
    if (entry && entry->isOff()) {
        const auto before = index.entry(day.adding(-1));
        // Only the first day of a run carries the name: with 1 to 7 October off under one name, 1
        // October shows it and the other days fall through to the labels below. A different name
        // the day before starts a new run.
        if (!(before && before->isOff() && before->name == entry->name))
            return upToFirstComma(entry->name);
    }
    if (showLunar) {
        const auto lunar = solarToLunar(day);
        if (!english()) {
            // A solar term wins over the lunar date, even on the first of a lunar month, and needs
            // no lunar conversion to succeed.
            if (const auto term = solarTermName(day.year, day.month, day.day))
                return *term;
            if (!lunar)
                return {};
            return lunar->day == 1 ? lunarMonthName(lunar->month, lunar->leap) : lunarDayName(lunar->day);
        }
        if (!lunar)
            return {};
        if (lunar->day == 1)
            return fillPlaceholders(localizedText(u"农历%lld月"_qs, QStringLiteral("en")), {QString::number(lunar->month)});
        return QString::number(lunar->day);
    }
    return usNames.isEmpty() ? QString() : holidayDisplayName(usNames.first());
}

QString CalendarToolModel::askPrompt(const Day &day, const QList<CalendarEvent> &items,
                                     const std::optional<LunarDate> &lunar)
{
    const bool en = english();
    QStringList titles;
    for (const CalendarEvent &item : items)
        titles.append(item.title);
    const QString joined = titles.join(en ? u", "_qs : u"、"_qs);
    QString date;
    if (!en) {
        date = day.longText(QStringLiteral("zh")) + u"（农历"_qs
               + (lunar ? LunarCalendar::dateText(*lunar) : QString()) + u"）"_qs;
    } else {
        date = day.longText(QStringLiteral("en")) + u" ("_qs
               + (lunar ? lunarDateText(lunar->month, lunar->day, lunar->leap) : QString()) + u")"_qs;
    }
    // A day without items joins to an empty string and gets the general question; otherwise the
    // titles go into the request.
    const QString request = joined.isEmpty()
                                ? localizedText(u"这天我有什么需要注意的吗？"_qs)
                                : fillPlaceholders(localizedText(u"我有这些事：%@。帮我看看这天怎么安排。"_qs), {joined});
    return joinSentences({date, request});
}

// Callers set their member first, because rebuild() reads the members and not the stored values.
// Without stored defaults the switch still takes effect but is not kept.
void CalendarToolModel::storeSwitch(const char *key, bool value)
{
    if (m_services && m_services->defaults())
        m_services->defaults()->setValue(QString::fromLatin1(key), value);
    emit switchesChanged();
    rebuild();
}

void CalendarToolModel::setShowLunar(bool value)
{
    if (m_showLunar == value)
        return;
    m_showLunar = value;
    storeSwitch(ShowLunarKey, value);
}

void CalendarToolModel::setShowCN(bool value)
{
    if (m_showCN == value)
        return;
    m_showCN = value;
    storeSwitch(ShowCNKey, value);
}

void CalendarToolModel::setShowUS(bool value)
{
    if (m_showUS == value)
        return;
    m_showUS = value;
    storeSwitch(ShowUSKey, value);
}

// Reads nothing itself. The raised version makes the shown window and any running read differ from
// the next one asked for, so a rebuild() has to follow.
void CalendarToolModel::reload()
{
    ++m_recordsVersion;
}

// Recomputes the grid and the panel from the members. It may be called at any point of a read:
// readRecords() and readEvents() start nothing for a window already shown or being read, which
// also ends the chain of rebuild, read, handler and rebuild.
void CalendarToolModel::rebuild()
{
    const QList<Day> days = gridDays(m_year, m_month, GridRows);
    const Day today = m_services ? m_services->today() : Day::fromLocal(QDateTime::currentDateTime());
    static const Holidays::CNIndex noHolidays;
    const Holidays::CNIndex &index =
        m_services && m_services->holidays() ? m_services->holidays()->index() : noHolidays;

    // A read that ends at once (nothing to read, a store in memory) is shown in this pass.
    m_building = true;
    // While m_building is set, the handlers of both reads skip their own rebuild(); a read that
    // ends at once would otherwise re-enter this method.
    readRecords({days.first(), int(days.size()), m_recordsVersion,
                 m_services ? m_services->selfPersonId() : std::nullopt});
    readEvents({days.first(), int(days.size()), m_eventsVersion});
    m_building = false;
    // Until the weeks shown are read, what was read of them before (a save away) stays.
    const bool shownWeeks = m_recordsShown && m_recordsShown->from == days.first() && m_recordsShown->days == days.size();
    // Starts again from the records alone, because events are merged into m_items next. Merging
    // them into m_recordItems would pile them up with each rebuild.
    m_items = shownWeeks ? m_recordItems : CalendarDayItems();
    if (m_services)
        addCalendarEvents(m_items, days.first(), days.last(), m_events);

    QList<CalendarCell> cells;
    cells.reserve(days.size());
    for (const Day &day : days) {
        CalendarCell cell;
        cell.day = day;
        cell.inMonth = day.month == m_month;
        cell.isToday = day == today;
        cell.selected = day == m_selected;
        // With the switch off the table counts as empty, so badges, holiday names and days off
        // vanish together, and a weekend day worked in exchange counts as a rest day again.
        const auto entry = m_showCN ? index.entry(day) : std::nullopt;
        const auto festival = m_showCN ? Holidays::cnFestival(day) : std::nullopt;
        const QStringList usNames = m_showUS ? Holidays::usNames(day.year, day.month, day.day) : QStringList();
        const int weekday = isoWeekday(day);
        cell.isOff = entry && entry->isOff();
        // A weekend or a day off rests, unless the table marks it as worked. A plain Saturday is
        // true, a Wednesday inside a holiday is true, and a Saturday with a working entry is
        // false.
        cell.isRestDay = (weekday >= 6 || cell.isOff) && !(entry && !entry->isOff());
        cell.label = cellLabel(day, entry, festival, usNames, index, m_showLunar);
        // Has to agree with cellLabel(): the "term" tone is for a festival or solar term that is
        // really the text shown, hence the same checks for lunar labels and language. A day off
        // takes the accent whatever its text.
        if (cell.isOff)
            cell.labelTone = QStringLiteral("accent");
        else if (festival || (m_showLunar && !english() && solarTermName(day.year, day.month, day.day)))
            cell.labelTone = QStringLiteral("term");
        else
            cell.labelTone = QStringLiteral("tertiary");
        if (entry) {
            cell.badge = entry->isOff() ? QStringLiteral("off") : QStringLiteral("work");
            cell.holiday = entry->name;
        }
        for (const CalendarEvent &item : m_items.value(day)) {
            const QString raw = CalendarEvent::kindRaw(item.kind);
            if (!cell.dots.contains(raw))
                cell.dots.append(raw);
        }
        // Each kind appears once, so two documents and a birthday give two dots. The fixed order
        // keeps a cell equal to its former self when only the order of its items changed, and
        // setCells() then tells the view nothing.
        cell.dots.sort();
        cells.append(std::move(cell));
    }
    m_grid.setCells(std::move(cells));

    // The day panel.
    m_selectedItems = m_items.value(m_selected);
    // Emptied first, so that text of the former day or of a switch now off does not linger.
    m_chinaKind.clear();
    m_chinaText.clear();
    m_festival.clear();
    if (m_showCN) {
        if (const auto festival = Holidays::cnFestival(m_selected))
            m_festival = holidayDisplayName(*festival);
        if (const auto entry = index.entry(m_selected)) {
            m_chinaKind = entry->isOff() ? QStringLiteral("off") : QStringLiteral("work");
            m_chinaText = fillPlaceholders(localizedText(entry->isOff() ? u"中国 · %@放假"_qs : u"中国 · %@调休上班"_qs),
                                           {entry->name});
        } else if (!index.years.contains(m_selected.year)) {
            // Reached only when the table lacks the whole year. An ordinary day in a covered year
            // leaves both fields empty.
            m_chinaKind = QStringLiteral("unpublished");
            m_chinaText = fillPlaceholders(localizedText(u"%@ 年的放假安排还没发布"_qs), {QString::number(m_selected.year)});
        }
    }
    m_usTags.clear();
    if (m_showUS) {
        for (const QString &name : Holidays::usNames(m_selected.year, m_selected.month, m_selected.day))
            m_usTags.append(fillPlaceholders(localizedText(u"美国 · %@"_qs), {holidayDisplayName(name)}));
    }
    emit contentChanged();
}

void CalendarToolModel::readRecords(const RecordsWindow &window)
{
    DataStore *store = m_services ? m_services->store() : nullptr;
    if (!store) {
        // With no store, nothing to read counts as read, so the window is marked as shown with no
        // items.
        m_recordItems.clear();
        m_recordsShown = window;
        return;
    }
    // The same window is not read twice at a time. A different one does start a new read, and
    // replaces the note of the running one, whose result is then ignored.
    if (m_recordsShown == window || (m_recordsRead && *m_recordsRead == window))
        return;
    m_recordsRead = window;
    // Runs off this thread, so it gets its own copies of the window and the language and touches
    // no member of the model.
    QFuture<CalendarDayItems> reading = store->readOffThread([window, language = currentLanguage()](DataStore &reader) {
        const LanguageOverride shown(language);
        QList<std::shared_ptr<Person>> people = reader.all<Person>();
        if (window.self) {
            // Removed before peopleById() is called too, so the lookup made from this list lacks
            // the user as well.
            people.erase(std::remove_if(people.begin(), people.end(), [&](const auto &p) { return p->id() == *window.self; }),
                         people.end());
        }
        // The last day is inclusive: 42 days from the first end 41 days after it.
        const Day last = window.from.adding(window.days - 1);
        return eventsByDay(window.from, last, reader.all<Reminder>(Reminder::q(Reminder::f_done) == false), people,
                           reader.all<Document>(), peopleById(people));
    });
    if (reading.isFinished()) {
        recordsRead(window, reading.result());
        return;
    }
    // The coroutine takes everything as parameters, which are copied into its frame; captures
    // would die with the temporary lambda at the first suspension. The QPointer turns null if the
    // model is destroyed during the read.
    [](QPointer<CalendarToolModel> self, QFuture<CalendarDayItems> reading, RecordsWindow window) -> QCoro::Task<void> {
        co_await reading;
        if (self)
            self->recordsRead(window, reading.result());
    }(this, reading, window);
}

void CalendarToolModel::recordsRead(const RecordsWindow &window, CalendarDayItems items)
{
    // A later read took this one's place.
    if (m_recordsRead != window)
        return;
    // Left set, it would pass for a read still running and keep the same weeks from being read
    // again.
    m_recordsRead.reset();
    // Weeks the user moved away from meanwhile, or records from before a save, are dropped.
    const QList<Day> shown = gridDays(m_year, m_month, GridRows);
    // Going from March to April and back during April's read ends here: March was still shown, so
    // no newer read replaced April's, and its result does not fit the sheet.
    if (window.version == m_recordsVersion && window.from == shown.first() && window.days == shown.size()) {
        m_recordItems = std::move(items);
        m_recordsShown = window;
    }
    // Shows what was read, or reads the weeks shown now.
    if (!m_building)
        rebuild();
}

void CalendarToolModel::readEvents(const EventsWindow &window)
{
    if (!m_services) {
        m_events.clear();
        m_eventsShown.reset();
        return;
    }
    // Unlike records, only one events read runs per version, whatever weeks it covers. Paging from
    // April to August during April's read starts nothing; when that read ends, eventsRead() drops
    // it and rebuilds, and August is read. That makes two reads instead of five.
    if (m_eventsShown == window || (m_eventsRead && m_eventsRead->version == window.version))
        return;
    m_eventsRead = window;
    // Passing this as the context drops the callback if the model is destroyed before the read
    // ends.
    QCoro::connect(m_services->events(window.from, window.days), this,
                   [this, window](QList<SourceContext::Event> events) { eventsRead(window, std::move(events)); });
    noteLoading();
}

void CalendarToolModel::eventsRead(const EventsWindow &window, QList<SourceContext::Event> events)
{
    // A later read took this one's place.
    if (m_eventsRead != window)
        return;
    m_eventsRead.reset();
    // Weeks the user moved away from meanwhile, or events from before a change, are dropped.
    const QList<Day> shown = gridDays(m_year, m_month, GridRows);
    if (window.version == m_eventsVersion && window.from == shown.first() && window.days == shown.size()) {
        m_events = std::move(events);
        m_eventsShown = window;
    }
    // Shows what was read, or reads the weeks shown now.
    if (!m_building)
        rebuild();
    // Comes after the rebuild, which may have started a follow-up read.
    noteLoading();
}

void CalendarToolModel::noteLoading()
{
    if (m_loadingNoted == eventsLoading())
        return;
    // Noted before the signal, so a slot that leads back here finds nothing new to tell.
    m_loadingNoted = eventsLoading();
    emit eventsLoadingChanged();
}

QString CalendarToolModel::selectedTitle() const
{
    return m_selected.shortText(currentLanguage());
}

QString CalendarToolModel::selectedLunar() const
{
    return lunarLine(m_selected);
}

QVariantList CalendarToolModel::itemRows() const
{
    QVariantList rows;
    for (const CalendarEvent &item : m_selectedItems) {
        rows.append(QVariantMap{{QStringLiteral("id"), item.id},
                                {QStringLiteral("kind"), CalendarEvent::kindRaw(item.kind)},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("detail"), item.detail}});
    }
    return rows;
}

// The month has to be set before rebuild(), which takes the weeks to show and to read from m_year
// and m_month.
void CalendarToolModel::select(const Day &day, bool followMonth)
{
    m_selected = day;
    if (followMonth) {
        m_year = day.year;
        m_month = day.month;
    }
    rebuild();
}

void CalendarToolModel::stepMonth(int n)
{
    // Counts months from year 0, so a step across a year needs no special case. One month back
    // from January 2025 is 2025 * 12 + 0 - 1 = 24299, which gives year 2024 and month 12.
    const qint64 index = m_year * 12 + (m_month - 1) + n;
    // Rounds down for negative counts too, as plain division rounds towards zero: -1 gives year -1
    // and month 12.
    const qint64 year = index >= 0 ? index / 12 : (index - 11) / 12;
    select(Day{year, int(index - year * 12) + 1, 1}, true);
}

void CalendarToolModel::goToToday()
{
    select(m_services ? m_services->today() : Day::fromLocal(QDateTime::currentDateTime()), true);
}

void CalendarToolModel::moveSelection(int n)
{
    const Day day = m_selected.adding(n);
    // The sheet turns only when the day leaves the month shown, as from 31 March to 1 April.
    select(day, day.year != m_year || day.month != m_month);
}

void CalendarToolModel::selectDay(const QString &date)
{
    // Matches the text that DateRole gives; a date not on the sheet changes nothing. The return
    // matters, because select() replaces the cells this loop walks over.
    for (const CalendarCell &cell : m_grid.cells()) {
        if (cell.day.description() == date)
            return select(cell.day, !cell.inMonth);
    }
}

void CalendarToolModel::setGridHeight(double height)
{
    const int weeks = weekRows(height);
    if (weeks == m_weeks)
        return;
    // Only the number of visible weeks changes. The grid holds GridRows weeks at any height, so no
    // rebuild is needed.
    m_weeks = weeks;
    emit weeksChanged();
}

void CalendarToolModel::openItem(int index)
{
    if (index < 0 || index >= m_selectedItems.size())
        return;
    // A copy, since a slot of handingOver() could lead to a rebuild that replaces m_selectedItems.
    const CalendarEvent item = m_selectedItems.at(index);
    // A calendar's event has no record of its own to open here.
    if (item.kind == CalendarEvent::Kind::event)
        return;
    emit handingOver();
    if (!m_services)
        return;
    Navigator *navigator = m_services->navigator();
    SidebarNavigation *mac = m_services->sidebarNavigation();
    if (!navigator || !mac)
        return;
    m_services->showMainWindow();
    switch (item.kind) {
    case CalendarEvent::Kind::birthday:
        mac->open(SidebarItem::people, Route{Route::Case::person, item.refId, {}});
        break;
    case CalendarEvent::Kind::document:
        mac->open(SidebarItem::vault, Route{Route::Case::doc, item.refId, {}});
        break;
    case CalendarEvent::Kind::reminder:
        if (DataStore *store = m_services->store()) {
            // Looked up again by id, so a reminder that is gone by now opens no chat.
            if (const auto reminder = store->reminder(item.refId))
                navigator->openInChat(QStringLiteral("reminder"), reminder->id(), reminder->title(), {}, {},
                                      u"日历"_qs);
        }
        break;
    case CalendarEvent::Kind::event:
        break;
    }
}

void CalendarToolModel::askAssistant()
{
    // Built before handingOver(), so nothing its slots change can alter the question.
    const QString prompt = askPrompt(m_selected, m_selectedItems, solarToLunar(m_selected));
    emit handingOver();
    if (!m_services)
        return;
    m_services->showMainWindow();
    // Asked for after the window is shown, as there is no navigator while the window is not built.
    if (Navigator *navigator = m_services->navigator())
        navigator->openChat(prompt);
}
