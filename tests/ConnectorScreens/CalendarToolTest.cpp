/*
 * Checks the calendar screen at two levels: its model through direct calls, and its QML view in an
 * offscreen scene driven by keys, clicks and accessible presses. The fixture wires real stores,
 * navigation and services to a settable clock, a small holiday table and hooks that record what
 * the model asks for. Tests put records, events, region and switches in place before making the
 * model or scene, which reads them as it is created, and then look at cells, item rows and the
 * recorded calls. Event reads are answered at once or held back, so that their order can be
 * controlled.
 */
#include "TestClock.h"
#include "TestRegion.h"
#include "TestSelfPerson.h"
#include "AccessiblePress.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "CalendarServices.h"
#include "CalendarToolModel.h"
#include "DataStore.h"
#include "Document.h"
#include "Eventually.h"
#include "FindItem.h"
#include "HolidayStore.h"
#include "SidebarNavigation.h"
#include "Navigator.h"
#include "Person.h"
#include "QmlTestHelpers.h"
#include "Region.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "TestAppWindows.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// 2025's arrangement as the calendar tests need it: 春节 over a weekend, a make-up Sunday and
// Saturday, a name with "、", and two holidays with different names on consecutive days.
const char *const kTable = R"({"version":1,"updated":"t","cn":{"2025":{"doc":"","source":"","holidays":[
  {"name":"春节","start":"2025-01-28","end":"2025-02-04"},
  {"name":"甲节","start":"2025-04-04","end":"2025-04-05"},
  {"name":"乙节","start":"2025-04-06","end":"2025-04-06"},
  {"name":"国庆节、中秋节","start":"2025-10-01","end":"2025-10-08"}],
  "workdays":["2025-01-26","2025-02-08","2025-09-28"]}}})";

// Holds all that a calendar model needs. CalendarServices gets raw pointers to the store, the
// defaults and the holidays, and is declared after them, so it is destroyed before them.
class CalendarToolTest : public OndravaTest
{
protected:
    // Builds from the bottom up, since each later part takes pointers to earlier ones. The region
    // is set first to a fixed value that is neither China nor the US, so that results don't hang
    // on the machine's own region.
    void SetUp() override
    {
        OndravaTest::SetUp();
        setRegion(u"other"_qs);
        // inFile has to be decided before SetUp runs, which is why the derived fixture sets it in
        // its constructor.
        store = inFile ? DataStore::open(env.path(QStringLiteral("Ondrava.store")), nullptr) : DataStore::inMemory();
        ASSERT_TRUE(store);
        defaults = std::make_unique<AppDefaults>(env.defaultsFile());
        // The table goes through a real file, as HolidayStore takes a path. Closing the file
        // writes out what is still buffered before the store is given that path.
        const QString tablePath = env.path(QStringLiteral("holidays-shipped.json"));
        QFile file(tablePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTable);
        file.close();
        HolidayDeps holidayEnvironment;
        holidayEnvironment.resourceFile = tablePath;
        holidays = std::make_unique<HolidayStore>(std::move(holidayEnvironment));

        NavigatorDeps environment;
        environment.store = store.get();
        // A missing prompt is recorded as an empty string, so the length of asked still counts
        // every question.
        environment.ask = [this](std::optional<qint64>, std::optional<QString> prompt, bool) {
            asked << prompt.value_or(QString());
        };
        environment.sendIntent = [this](const IntentCards::Intent &intent) { intents << intent; };
        environment.clock = &clock;
        navigator = std::make_unique<Navigator>(std::move(environment));
        mac = std::make_unique<SidebarNavigation>();
        mac->attach(navigator.get());

        CalendarServices::Deps hooks;
        hooks.store = store.get();
        hooks.holidays = holidays.get();
        hooks.defaults = defaults.get();
        hooks.clock = &clock;
        hooks.selfPerson = &self;
        hooks.region = &region;
        // Navigation is handed over as functions, not pointers, so that a test can make it
        // disappear after the services were built by clearing withNavigation.
        hooks.navigator = [this] { return withNavigation ? navigator.get() : nullptr; };
        hooks.sidebarNavigation = [this] { return withNavigation ? mac.get() : nullptr; };
        hooks.windows = &windows;
        hooks.refreshHolidays = [this] { ++refreshes; };
        // Logs the asked range first, then either answers without suspending, so the events are
        // there as soon as the model is made, or leaves the read open in reads until finishRead.
        hooks.events = [this](Day day, int days) -> QCoro::Task<QList<SourceContext::Event>> {
            asks << qMakePair(day, days);
            if (!deferEvents)
                co_return QList<SourceContext::Event>(events); // a copy: co_return moves from what it names
            // A QPromise can't be copied, so the list and this coroutine share it. It has to stay
            // alive while the read is open, because destroying an unfinished promise cancels its
            // future.
            auto read = std::make_shared<QPromise<QList<SourceContext::Event>>>();
            read->start();
            reads << read;
            QFuture<QList<SourceContext::Event>> result = read->future();
            co_return co_await result;
        };
        services = std::make_unique<CalendarServices>(std::move(hooks));
    }

    // A raw value that Region doesn't know falls back to the system's region.
    void setRegion(const QString &raw) { region.value = Region::fromRawValue(raw).value_or(Region::ofSystem()); }

    std::unique_ptr<CalendarToolModel> makeModel() { return std::make_unique<CalendarToolModel>(services.get()); }

    // Returns a reference into the model's grid, so fetch the cell again after a step that changes
    // the grid. If the day isn't shown, the test is marked as failed but goes on with an empty
    // cell instead of crashing.
    const CalendarCell &cell(const CalendarToolModel &model, const Day &day)
    {
        for (const CalendarCell &c : model.grid().cells()) {
            if (c.day == day)
                return c;
        }
        static CalendarCell none;
        ADD_FAILURE() << "no cell for " << day.description().toStdString();
        return none;
    }

    // The time is in minutes after midnight, so 9 * 60 + 5 is shown as 09:05; without one the
    // reminder belongs to the whole day. The save is what makes a model that is already open read
    // its records again.
    qint64 addReminder(const QString &title, const Day &date, std::optional<int> time = std::nullopt)
    {
        auto record = std::make_shared<Reminder>(nextRecordNumber<Reminder>(), title, QString(), date.dayNumber(),
                                                 u"NONE"_qs, false, time, QDateTime::currentDateTime());
        store->context().insert(record);
        EXPECT_TRUE(store->save());
        return record->id();
    }
    // A birthday is given as month and day, and the calendar places it in the year it shows: 1 and
    // 15 turn up on 2025-01-15.
    qint64 addPerson(const QString &name, int month, int day)
    {
        auto record = std::make_shared<Person>(nextRecordNumber<Person>(), name, QString(), month, day, std::nullopt,
                                               QString(), QString(), QDateTime::currentDateTime(), QString(), QString(),
                                               QString(), QString(), false, QString());
        store->context().insert(record);
        EXPECT_TRUE(store->save());
        return record->id();
    }
    // The document shows on its expiry day, which is stored as a day number.
    qint64 addDocument(const QString &name, const Day &expiry)
    {
        auto record = std::make_shared<Document>(nextRecordNumber<Document>(), u"passport"_qs, name, QString(), QString(),
                                                 std::nullopt, expiry.dayNumber(), QString(), std::nullopt,
                                                 QDateTime::currentDateTime(), QDateTime::currentDateTime(), std::nullopt);
        store->context().insert(record);
        EXPECT_TRUE(store->save());
        return record->id();
    }

    // The expected texts are Chinese, so the language is fixed for the whole test. Some tests put
    // an English override on top within a block, after which this one holds again.
    LanguageOverride chinese{QStringLiteral("zh")};
    // In a file the records are read on a worker over a reader.
    bool inFile = false;
    // A Wednesday within the covered year 2025, two weeks before the Spring Festival, so January's
    // grid holds holidays, make-up days and ordinary weekends at once.
    TestClock clock{Day{2025, 1, 15}};
    // The record id put into its person marks the user's own entry, whose birthday the calendar
    // leaves out.
    TestSelfPerson self;
    TestRegion region;
    bool withNavigation = true;
    std::unique_ptr<DataStore> store;
    std::unique_ptr<AppDefaults> defaults;
    std::unique_ptr<HolidayStore> holidays;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<SidebarNavigation> mac;
    std::unique_ptr<CalendarServices> services;
    // Prompts sent to the assistant; not to be mixed up with asks below, which holds the event
    // reads as first day and number of days.
    QStringList asked;
    QList<IntentCards::Intent> intents;
    QList<SourceContext::Event> events;
    QList<QPair<Day, int>> asks;
    // While set, every read waits until the test ends it (finishRead).
    bool deferEvents = false;
    QList<std::shared_ptr<QPromise<QList<SourceContext::Event>>>> reads;
    // Ends the i-th held read, counted in the order in which they were asked. The result has to be
    // added before finish, as a finished promise takes no more results, so each read can be ended
    // only once.
    void finishRead(qsizetype i, const QList<SourceContext::Event> &found)
    {
        reads.at(i)->addResult(found);
        reads.at(i)->finish();
    }
    TestAppWindows windows;
    // Counts the calls of the refresh hook; making a model adds one.
    int refreshes = 0;
};

// The numbers follow from whole weeks: 10 rows are 70 days, and 1 September plus 69 days is 9
// November. With the first on a Sunday the grid reaches back six days, from 1 June to 26 May.
// Asking for 3 rows still gives 6, the least a grid has, hence 42 days.
TEST_F(CalendarToolTest, GridStartsOnTheMondayOnOrBeforeTheFirstAndShowsAsManyWeeksAsFit)
{
    // September 2025 begins on a Monday, June 2025 on a Sunday.
    const auto september = CalendarToolModel::gridDays(2025, 9, 10);
    EXPECT_EQ(september.size(), 70);
    EXPECT_EQ(september.first(), (Day{2025, 9, 1}));
    EXPECT_EQ(september.last(), (Day{2025, 11, 9}));
    EXPECT_EQ(CalendarToolModel::gridDays(2025, 6, 10).first(), (Day{2025, 5, 26}));
    EXPECT_EQ(CalendarToolModel::gridDays(2025, 6, 3).size(), 42);

    const double inf = std::numeric_limits<double>::infinity();
    // The result stays between 6 and 10 rows. 540 points are enough for seven and 774 for ten,
    // which is 78 for each further row. NaN and infinity count as no usable height and give 6, not
    // 10; they have to be sorted out before a conversion to int, which is undefined for them.
    const struct
    {
        double height;
        int weeks;
    } cases[] = {{539, 6}, {540, 7}, {774, 10}, {100, 6}, {0, 6}, {-5, 6}, {5000, 10}, {std::nan(""), 6}, {inf, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(CalendarToolModel::weekRows(c.height), c.weeks);
    }
}

// A month step selects the first of the new month, whichever day was selected before, while arrows
// move by days and take the shown month along.
TEST_F(CalendarToolTest, MonthStepsTodayArrowsAndTapsKeepTheSelectionInTheShownMonth)
{
    const auto model = makeModel();
    EXPECT_EQ(refreshes, 1); // the holiday table is refreshed when the screen appears
    EXPECT_EQ(model->selected(), clock.today());
    EXPECT_EQ(model->monthTitle(), u"2025年1月"_qs);

    model->stepMonth(1);
    EXPECT_EQ(model->selected(), (Day{2025, 2, 1}));
    // From February 2025 two months back, across the turn of the year.
    model->stepMonth(-2);
    EXPECT_EQ(model->selected(), (Day{2024, 12, 1}));
    model->stepMonth(-12 * 3);
    EXPECT_EQ(model->monthTitle(), u"2021年12月"_qs);
    model->goToToday();
    EXPECT_EQ(model->selected(), clock.today());

    // The last day of January plus one crosses into February, and seven days back from 1 February
    // is 25 January, so the shown month changes both ways.
    model->selectDay(u"2025-01-31"_qs);
    model->moveSelection(1);
    EXPECT_EQ(model->selected(), (Day{2025, 2, 1}));
    EXPECT_EQ(model->shownMonth(), 2);
    model->moveSelection(-7);
    EXPECT_EQ(model->shownMonth(), 1);
    // A dimmed day of the next month shows that month.
    model->selectDay(u"2025-02-03"_qs);
    EXPECT_EQ(model->shownMonth(), 2);
    EXPECT_EQ(model->selected(), (Day{2025, 2, 3}));
    EXPECT_TRUE(cell(*model, {2025, 2, 3}).selected);

    // 2028 is a leap year, so the day before 1 March is the 29th.
    clock.setToday({2028, 3, 1});
    model->goToToday();
    model->moveSelection(-1);
    EXPECT_EQ(model->selected(), (Day{2028, 2, 29}));
}

// Left open over midnight, the calendar marks the new day, and a selection still on the old
// today follows it into the new day's month; a day the user chose stays chosen.
TEST_F(CalendarToolTest, TodayFollowsTheDateWhileTheCalendarStaysOpen)
{
    const Day eve{2025, 1, 31};
    const Day next{2025, 2, 1};
    const Day chosen{2025, 1, 10};
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a chosen day" : "today selected");
        // The clock stands half a second before midnight when the model is made, so that a wait
        // for the change of day is due well within the 3 s allowed below.
        clock.at = eve.localDate(23 * 60 + 59).addMSecs(59500);
        const auto model = makeModel();
        if (choose)
            model->selectDay(chosen.description());
        // Returns the first marked cell. As the eve comes before the new day in the grid, a mark
        // left behind on the old day would be found first and fail the check.
        const auto markedToday = [&] {
            for (const CalendarCell &c : model->grid().cells()) {
                if (c.isToday)
                    return c.day;
            }
            return Day{};
        };
        EXPECT_EQ(markedToday(), eve);
        // Only the clock is moved, to one minute past midnight; no method of the model is called,
        // so the change has to come from the model itself.
        clock.at = next.localDate(1);
        ASSERT_EVENTUALLY(markedToday() == next, 3000);
        // The chosen 10 January differs from the old today, which is how the model can tell a
        // choice from a selection that merely stood on today.
        EXPECT_EQ(model->selected(), choose ? chosen : next);
        EXPECT_EQ(model->monthTitle(), choose ? u"2025年1月"_qs : u"2025年2月"_qs);
    }
}

// Covers the order in which a cell picks its text: festival, first day of a holiday in the table,
// solar term and lunar day, each with its own tone, and the marks that come from the table alone.
TEST_F(CalendarToolTest, CellsShowHolidaysMakeUpDaysAndLunarLabels)
{
    const auto model = makeModel();
    // The holiday's first day is the eve, its second the new year: their festivals name them.
    const CalendarCell &first = cell(*model, {2025, 1, 28});
    // The table calls all eight days from 28 January 春节, yet the first shows 除夕: a festival goes
    // before the table's name.
    EXPECT_EQ(first.label, u"除夕"_qs);
    EXPECT_EQ(first.labelTone, u"accent"_qs);
    EXPECT_EQ(first.badge, u"off"_qs);
    EXPECT_TRUE(first.isOff && first.isRestDay);
    const CalendarCell &second = cell(*model, {2025, 1, 29});
    EXPECT_EQ(second.label, u"春节"_qs);
    EXPECT_EQ(second.labelTone, u"accent"_qs);
    // Later days of the holiday show the lunar text, still marked.
    EXPECT_EQ(cell(*model, {2025, 1, 30}).label, u"初二"_qs);
    EXPECT_EQ(cell(*model, {2025, 1, 30}).labelTone, u"accent"_qs);
    // A make-up Sunday is a working day; an ordinary Saturday a rest day.
    const CalendarCell &workday = cell(*model, {2025, 1, 26});
    EXPECT_EQ(workday.badge, u"work"_qs);
    EXPECT_FALSE(workday.isRestDay);
    EXPECT_FALSE(workday.isOff);
    EXPECT_TRUE(cell(*model, {2025, 1, 18}).isRestDay);
    EXPECT_TRUE(cell(*model, {2025, 1, 18}).badge.isEmpty());
    // 2025-01-20 is 大寒.
    EXPECT_EQ(cell(*model, {2025, 1, 20}).label, u"大寒"_qs);
    EXPECT_EQ(cell(*model, {2025, 1, 20}).labelTone, u"term"_qs);
    EXPECT_TRUE(cell(*model, {2025, 1, 15}).isToday);
    EXPECT_FALSE(cell(*model, {2025, 2, 1}).inMonth);

    // From January to April. 甲节 covers two days and is named on the first only, while 乙节 starts
    // right after it and gets its own label, so a label depends on the name changing and not on a
    // gap between holidays.
    model->stepMonth(3);
    EXPECT_EQ(cell(*model, {2025, 4, 4}).label, u"甲节"_qs);
    EXPECT_NE(cell(*model, {2025, 4, 5}).label, u"甲节"_qs);
    EXPECT_EQ(cell(*model, {2025, 4, 6}).label, u"乙节"_qs);
    model->stepMonth(6);
    // The table's entry is 国庆节、中秋节. The name isn't shown whole: 1 October gets the one part, and
    // the other stands on 6 October, the day of that festival.
    EXPECT_EQ(cell(*model, {2025, 10, 1}).label, u"国庆节"_qs);
    // 十一 is the eleventh day of the lunar month here, not the first of October: the festival on
    // the 15th falls on 6 October, four days later.
    EXPECT_EQ(cell(*model, {2025, 10, 2}).label, u"十一"_qs); // named on its first day only
    EXPECT_EQ(cell(*model, {2025, 10, 6}).label, u"中秋节"_qs);

    // Lunar labels off: a US holiday names its cell; China off: no marks, weekends stay rest days.
    model->stepMonth(1); // November 2025: 27th is Thanksgiving
    model->setShowLunar(false);
    EXPECT_EQ(cell(*model, {2025, 11, 27}).label, u"感恩节"_qs);
    // 29 October is in November's grid, as 1 November 2025 is a Saturday and the grid starts on
    // Monday, 27 October.
    EXPECT_EQ(cell(*model, {2025, 10, 29}).label, u"重阳节"_qs); // a festival is named without lunar labels
    EXPECT_TRUE(cell(*model, {2025, 11, 26}).label.isEmpty());
    model->setShowUS(false);
    model->setShowCN(false);
    // Back to January, whose cells had labels and marks at the start of the test, so empty ones
    // now show that all three switches work.
    model->goToToday();
    for (const CalendarCell &c : model->grid().cells()) {
        EXPECT_TRUE(c.label.isEmpty()) << c.day.description().toStdString();
        EXPECT_TRUE(c.badge.isEmpty());
        EXPECT_FALSE(c.isOff);
    }
    // 1 February is a Saturday inside the holiday and 26 January a make-up Sunday. Without China's
    // arrangement both are judged by the weekday alone, so the Sunday turns from a working day
    // into a rest day.
    EXPECT_TRUE(cell(*model, {2025, 2, 1}).isRestDay);
    EXPECT_TRUE(cell(*model, {2025, 1, 26}).isRestDay);

    // The switches are kept for the next screen.
    const auto next = makeModel();
    EXPECT_FALSE(next->showLunar() || next->showCN() || next->showUS());
}

// New moons within minutes of Beijing midnight: 2027-02-06 23:56 and 2030-02-03 00:07.
TEST_F(CalendarToolTest, LunarNewYearsNearMidnightFallOnTheirDays)
{
    // A new moon placed a few minutes off would move the whole month by a day. The last evening
    // tells the length of the twelfth month: 廿九 for 29 days before the 2027 new year, 三十 for 30
    // days before that of 2030.
    const auto model = makeModel();
    for (const auto &[date, eve, evening] : {std::tuple{Day{2027, 2, 6}, Day{2027, 2, 5}, u"廿九"_qs},
                                             std::tuple{Day{2030, 2, 3}, Day{2030, 2, 2}, u"三十"_qs}}) {
        SCOPED_TRACE(date.description().toStdString());
        clock.setToday(date);
        model->goToToday();
        EXPECT_EQ(model->selectedLunar(), u"农历正月初一"_qs);
        EXPECT_EQ(cell(*model, date).label, u"春节"_qs);
        EXPECT_EQ(cell(*model, eve).label, u"除夕"_qs);
        // With the festivals off the plain lunar text shows. The first day of a month gives the
        // month's name, 正月, and not 初一.
        model->setShowCN(false);
        EXPECT_EQ(cell(*model, date).label, u"正月"_qs);
        EXPECT_EQ(cell(*model, eve).label, evening);
        // The switch is stored and the model is used again, so it is put back before the next
        // date.
        model->setShowCN(true);
    }
}

// Festivals come from the lunar calendar and the date, also in years the holiday table leaves out.
TEST_F(CalendarToolTest, FestivalsAreNamedInEveryYear)
{
    // The fixture's table covers 2025 only, so these names can't come from it. 1962 also takes the
    // calculation to a date before 1970.
    const struct
    {
        Day day;
        const char *label;
    } cases[] = {
        {{2027, 1, 1}, "元旦"},    {{2027, 1, 15}, "腊八节"}, {{2027, 2, 5}, "除夕"},   {{2027, 2, 6}, "春节"},
        {{2027, 2, 20}, "元宵节"}, {{2027, 5, 1}, "劳动节"},  {{2027, 6, 9}, "端午节"}, {{2027, 8, 8}, "七夕"},
        {{2027, 9, 15}, "中秋节"}, {{2027, 10, 1}, "国庆节"}, {{2027, 10, 8}, "重阳节"},
        // A twelfth month of 30 days: its 29th is an ordinary day, the 30th the eve.
        {{2030, 2, 1}, "廿九"},    {{2030, 2, 2}, "除夕"},    {{1962, 9, 13}, "中秋节"},
    };
    const auto model = makeModel();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.description().toStdString());
        clock.setToday(c.day);
        model->goToToday();
        EXPECT_EQ(cell(*model, c.day).label, QString::fromUtf8(c.label));
        EXPECT_TRUE(cell(*model, c.day).badge.isEmpty()); // no arrangement is made up for these years
    }

    clock.setToday({2027, 9, 15});
    model->goToToday();
    EXPECT_EQ(model->festival(), u"中秋节"_qs);
    // A year without an entry in the table is reported as unpublished, unlike an ordinary day of a
    // covered year, for which chinaKind is empty.
    EXPECT_EQ(model->chinaKind(), u"unpublished"_qs);
    // Named as a festival but not a day off, so it gets the tone of a solar term and not the
    // accent of a holiday.
    EXPECT_EQ(cell(*model, clock.today()).labelTone, u"term"_qs);
    model->moveSelection(1);
    EXPECT_TRUE(model->festival().isEmpty());
    {
        LanguageOverride english(QStringLiteral("en"));
        // Moving back onto the 15th makes the model work out the day again, now under the English
        // override.
        model->moveSelection(-1);
        EXPECT_EQ(model->festival(), u"Mid-Autumn Festival"_qs);
        EXPECT_EQ(cell(*model, clock.today()).label, u"Mid-Autumn Festival"_qs);
    }
    // Switching China off takes the festival away as well, and the cell falls back to the
    // fifteenth lunar day, in Chinese again as the override has ended.
    model->setShowCN(false);
    EXPECT_TRUE(model->festival().isEmpty());
    EXPECT_EQ(cell(*model, clock.today()).label, u"十五"_qs);
}

// With the region set to China the US federal holidays start switched off; a stored choice stays.
TEST_F(CalendarToolTest, USHolidaysAreOffByDefaultInChina)
{
    setRegion(u"cn"_qs);
    // New Year's Day is a US federal holiday, so empty tags show that the switch is off and not
    // that there was nothing to name.
    clock.setToday({2026, 1, 1});
    EXPECT_FALSE(makeModel()->showUS());
    EXPECT_TRUE(makeModel()->usTags().isEmpty());
    setRegion(u"us"_qs);
    EXPECT_TRUE(makeModel()->showUS());
    setRegion(u"cn"_qs);
    // The choice is made on a model that is gone at the end of the line, so the next one can only
    // know it from the stored defaults. It then holds against the default for China.
    makeModel()->setShowUS(true);
    EXPECT_TRUE(makeModel()->showUS());
}

// Follows one day through its dots, item rows and prompt, then other days through the text on
// China's arrangement.
TEST_F(CalendarToolTest, DayPanelAndDots)
{
    addReminder(u"交房租"_qs, {2025, 1, 15}, 9 * 60 + 5);
    addReminder(u"取快递"_qs, {2025, 1, 15});
    const qint64 friendId = addPerson(u"小王"_qs, 1, 15);
    // Set before the model is made, so that the first reading already leaves this person out.
    self.person = addPerson(u"我"_qs, 1, 15);
    const auto model = makeModel();

    // One dot stands for each kind, not for each record: two reminders and a birthday give two
    // dots. Their order also differs from that of the rows, where the reminders come first.
    EXPECT_EQ(cell(*model, {2025, 1, 15}).dots, (QStringList{u"birthday"_qs, u"reminder"_qs}));
    const QVariantList items = model->itemRows();
    ASSERT_EQ(items.size(), 3); // the user's own birthday is not among them
    EXPECT_EQ(items.at(0).toMap().value("detail").toString(), u"09:05"_qs);
    EXPECT_EQ(items.at(2).toMap().value("title").toString(), u"小王的生日"_qs);
    EXPECT_EQ(model->selectedLunar(), u"农历腊月十六"_qs);
    EXPECT_TRUE(model->chinaKind().isEmpty()); // an ordinary day of a covered year
    EXPECT_EQ(model->askPrompt(model->selected(), model->selectedItems(), solarToLunar(model->selected())),
              u"2025年1月15日（农历腊月十六）我有这些事：交房租、取快递、小王的生日。帮我看看这天怎么安排。"_qs);

    // A new record shows without reopening the screen; the view is told of the dots alone.
    QSignalSpy changed(model->days(), &QAbstractItemModel::dataChanged);
    addDocument(u"护照"_qs, {2025, 1, 20});
    EXPECT_EQ(cell(*model, {2025, 1, 20}).dots, QStringList{u"document"_qs});
    // One signal in all, whose third argument lists the changed roles. Naming only the dots spares
    // the view from updating every text in the cell.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{CalendarGridModel::DotsRole});

    model->selectDay(u"2025-01-28"_qs);
    EXPECT_EQ(model->chinaKind(), u"off"_qs);
    EXPECT_EQ(model->chinaText(), u"中国 · 春节放假"_qs);
    EXPECT_TRUE(model->itemRows().isEmpty());
    // Without items the prompt ends in a general question instead of listing titles.
    EXPECT_TRUE(model->askPrompt(model->selected(), {}, std::nullopt).endsWith(u"这天我有什么需要注意的吗？"_qs));
    model->selectDay(u"2025-01-26"_qs);
    EXPECT_EQ(model->chinaText(), u"中国 · 春节调休上班"_qs);
    clock.setToday({2026, 1, 1});
    model->goToToday();
    EXPECT_EQ(model->chinaKind(), u"unpublished"_qs);
    EXPECT_EQ(model->chinaText(), u"2026 年的放假安排还没发布"_qs);
    EXPECT_EQ(model->usTags(), QStringList{u"美国 · 元旦"_qs}); // shown while the grid shows lunar text
    model->setShowCN(false);
    // With China off even the note on an unpublished year goes.
    EXPECT_TRUE(model->chinaKind().isEmpty());

    {
        LanguageOverride english(QStringLiteral("en"));
        const QList<CalendarEvent> two = {{u"a"_qs, CalendarEvent::Kind::reminder, u"A"_qs, {}, 1},
                                          {u"b"_qs, CalendarEvent::Kind::reminder, u"B"_qs, {}, 2}};
        EXPECT_EQ(model->askPrompt({2025, 1, 15}, two, solarToLunar(Day{2025, 1, 15})),
                  u"Jan 15, 2025 (Lunar 12/16) I have these things: A, B. Help me plan the day."_qs);
        // In English a month's first lunar day shows the month and the other days a bare number,
        // so 30 January 2025 reads "2".
        EXPECT_EQ(CalendarToolModel::cellLabel({2025, 1, 29}, std::nullopt, std::nullopt, {}, {}, true),
                  u"Lunar month 1"_qs);
        EXPECT_EQ(CalendarToolModel::cellLabel({2025, 1, 30}, std::nullopt, std::nullopt, {}, {}, true), u"2"_qs);
        // The name is passed in Chinese, as the table has it, and comes out translated.
        EXPECT_EQ(CalendarToolModel::cellLabel({2025, 1, 29}, std::nullopt, u"春节"_qs, {}, {}, true),
                  u"Spring Festival"_qs);
    }
    Q_UNUSED(friendId);
}

// The constructor sets inFile because the base's SetUp reads it when it opens the store; setting
// it after that call would be too late.
class CalendarToolInFileTest : public CalendarToolTest
{
protected:
    CalendarToolInFileTest() { inFile = true; }
};

// Read on a worker, the items come as in memory (in the language shown, without the user's own
// birthday), a save reads them again, and a month step reads the weeks it shows.
TEST_F(CalendarToolInFileTest, RecordsAreReadOffTheGuiThreadForTheWeeksShown)
{
    // Makes sure that the store really has a file, as otherwise the test would pass on the
    // in-memory way of reading.
    ASSERT_TRUE(store->hasFile());
    addReminder(u"交房租"_qs, {2025, 1, 15});
    addPerson(u"小王"_qs, 1, 15);
    self.person = addPerson(u"我"_qs, 1, 15);
    // January's grid runs from 30 December to 9 March, so this document lies outside it and can
    // show only after the step to March.
    addDocument(u"护照"_qs, {2025, 3, 20});
    const auto model = makeModel();
    const auto titles = [&] {
        QStringList out;
        for (const QVariant &row : model->itemRows())
            out << row.toMap().value("title").toString();
        return out;
    };
    // The answer arrives from a worker, so the first check has to wait; the dots below come from
    // the same reading and can be compared at once.
    ASSERT_EVENTUALLY_EQ(titles(), (QStringList{u"交房租"_qs, u"小王的生日"_qs}));
    EXPECT_EQ(cell(*model, {2025, 1, 15}).dots, (QStringList{u"birthday"_qs, u"reminder"_qs}));

    // A save that changes one day tells the grid of that day's cell only.
    QSignalSpy changed(&model->grid(), &QAbstractItemModel::dataChanged);
    addReminder(u"取快递"_qs, {2025, 1, 16});
    ASSERT_EVENTUALLY_EQ(cell(*model, {2025, 1, 16}).dots, QStringList{u"reminder"_qs});
    // Arguments 0 and 1 are the first and the last changed index; equal rows mean a single cell.
    ASSERT_EQ(changed.size(), 1);
    const auto changedRow = changed.first().at(0).value<QModelIndex>().row();
    EXPECT_EQ(changedRow, changed.first().at(1).value<QModelIndex>().row());
    EXPECT_EQ(model->grid().cells().at(changedRow).day, (Day{2025, 1, 16}));
    model->stepMonth(2);
    ASSERT_EVENTUALLY_EQ(cell(*model, {2025, 3, 20}).dots, QStringList{u"document"_qs});
}

// The items come as reminder, person and document, at 0, 1 and 2. The last two open a page in the
// sidebar, while a reminder goes to the chat as an intent.
TEST_F(CalendarToolTest, ItemsOpenTheirRecordAndTheButtonAsksTheAssistant)
{
    const qint64 reminderId = addReminder(u"交房租"_qs, clock.today());
    const qint64 personId = addPerson(u"小王"_qs, 1, 15);
    const qint64 documentId = addDocument(u"护照"_qs, clock.today());
    const auto model = makeModel();
    QSignalSpy handovers(model.get(), &CalendarToolModel::handingOver);
    ASSERT_EQ(model->selectedItems().size(), 3);

    model->openItem(1);
    EXPECT_EQ(mac->selectionRaw(), u"people"_qs);
    EXPECT_EQ(mac->path(SidebarItem::people), (QList<Route>{Route{Route::Case::person, personId, {}}}));
    model->openItem(2);
    EXPECT_EQ(mac->selectionRaw(), u"vault"_qs);
    EXPECT_EQ(mac->path(SidebarItem::vault), (QList<Route>{Route{Route::Case::doc, documentId, {}}}));
    model->openItem(0);
    ASSERT_EQ(intents.size(), 1);
    EXPECT_TRUE(navigator->chatPresented());
    // Each of the three brought the window up and announced the handover once.
    EXPECT_EQ(windows.shown, 3);
    EXPECT_EQ(handovers.size(), 3);

    Q_UNUSED(reminderId);
    // Opening the reminder left the chat presented. It is reset so that the check below shows that
    // askAssistant presents it by itself.
    navigator->setChatPresented(false);
    model->askAssistant();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(u"2025年1月15日（农历腊月十六）"_qs));
    EXPECT_TRUE(navigator->chatPresented());

    // Before the window's navigation exists the question is dropped after bringing the window up.
    withNavigation = false;
    model->askAssistant();
    EXPECT_EQ(asked.size(), 1);
    model->openItem(0);
    EXPECT_EQ(intents.size(), 1);
}

TEST_F(CalendarToolTest, CalendarEventsShowBesideTheRecordsAndOpenNothing)
{
    addReminder(u"交房租"_qs, clock.today());
    // An event from nine to ten o'clock. It has to be in place before the model is made, as the
    // hook hands out what the list holds at that moment.
    events = {{u"周会"_qs, clock.today().localDate(9 * 60), clock.today().localDate(10 * 60), false, {}, {}}};
    const auto model = makeModel();
    ASSERT_FALSE(asks.isEmpty());
    EXPECT_EQ(asks.last(), qMakePair(Day{2024, 12, 30}, 70)); // the whole grid of January 2025
    EXPECT_EQ(cell(*model, clock.today()).dots, (QStringList{u"event"_qs, u"reminder"_qs}));
    ASSERT_EQ(model->selectedItems().size(), 2);
    // The event comes after the reminder in the rows, though its dot comes first.
    EXPECT_EQ(model->selectedItems().at(1).title, u"周会"_qs);
    QSignalSpy handovers(model.get(), &CalendarToolModel::handingOver);
    // An event has no record behind it, so there is nothing to hand over and no window is raised.
    model->openItem(1);
    EXPECT_EQ(handovers.size(), 0);
    EXPECT_EQ(windows.shown, 0);
    // Reading switched off: the events go at once.
    events.clear();
    emit services->eventsChanged();
    EXPECT_EQ(cell(*model, clock.today()).dots, QStringList{u"reminder"_qs});
}

// Tells apart two ways in which a read becomes outdated. A month step waits for the read under way
// and drops its result, while a change of the calendars starts a new read at once and ignores the
// old one when it ends.
TEST_F(CalendarToolTest, EventsOfWeeksLeftMeanwhileAreDroppedAndAChangeClearsThemAtOnce)
{
    deferEvents = true;
    const auto model = makeModel();
    ASSERT_EQ(reads.size(), 1);
    EXPECT_TRUE(model->eventsLoading());
    // February while January is still read: one read at a time, January's is dropped.
    model->stepMonth(1);
    // The step to February has asked for nothing yet; only the end of the first read sets off the
    // second.
    EXPECT_EQ(reads.size(), 1);
    // A day of both grids is needed: January's event would show here if its result were taken over
    // by mistake.
    const Day shared{2025, 1, 28}; // in both grids
    finishRead(0, {{u"一月读到的"_qs, shared.localDate(9 * 60), shared.localDate(10 * 60), false, {}, {}}});
    ASSERT_EVENTUALLY(reads.size() == 2);
    EXPECT_EQ(asks.last(), qMakePair(Day{2025, 1, 27}, 70));
    EXPECT_TRUE(cell(*model, shared).dots.isEmpty());
    EXPECT_TRUE(model->eventsLoading());

    // Listens only from here on, so the one signal counted is the end of loading.
    QSignalSpy loading(model.get(), &CalendarToolModel::eventsLoadingChanged);
    finishRead(1, {{u"周会"_qs, shared.localDate(9 * 60), shared.localDate(10 * 60), false, {}, {}}});
    ASSERT_EVENTUALLY(!model->eventsLoading());
    EXPECT_EQ(loading.size(), 1);
    EXPECT_EQ(cell(*model, shared).dots, QStringList{u"event"_qs});

    // Reading switched off while the shown weeks are read again: what was read goes at once,
    // and the read under way is not awaited.
    emit services->eventsChanged();
    EXPECT_TRUE(cell(*model, shared).dots.isEmpty());
    ASSERT_EQ(reads.size(), 3);
    emit services->eventsChanged();
    ASSERT_EQ(reads.size(), 4);
    // Ended in reverse order on purpose: the newer read comes back empty first, then the older one
    // with an event that must no longer appear.
    finishRead(3, {});
    finishRead(2, {{u"周会"_qs, shared.localDate(9 * 60), shared.localDate(10 * 60), false, {}, {}}});
    ASSERT_EVENTUALLY(!model->eventsLoading());
    // Nothing can be waited for when a late result is to be ignored, so the event loop gets 20 ms
    // in which a wrong dot could still turn up.
    QTest::qWait(20);
    EXPECT_TRUE(cell(*model, shared).dots.isEmpty());
}

// The view as the main window shows it (no close action) and as the floating panel does.
QByteArray calendarScene(bool floating)
{
    // The text is cut in two around the value of floating. The services and dark are required
    // properties, so each scene has to pass both at creation or it won't load. The host counts the
    // close requests, as there is no window here that would close.
    return QByteArray(R"(
import QtQuick
import Ondrava.Kit
import Ondrava.Connectors
Item {
    id: host
    required property CalendarServices services
    required property bool dark
    property int closed: 0
    Binding { target: Theme; property: "dark"; value: host.dark }
    CalendarToolView {
        objectName: "view"
        anchors.fill: parent
        services: host.services
        floating: )") + (floating ? "true" : "false") + R"(
        onCloseRequested: host.closed += 1
    }
})";
}

// Goes through all four combinations with a new scene and a new collector each, so a QML warning
// is reported for the combination that caused it.
TEST_F(CalendarToolTest, ViewLoadsInBothPlacesAndBothSchemesWithoutWarnings)
{
    const qint64 reminderId = addReminder(u"交房租"_qs, clock.today());
    addPerson(u"小王"_qs, 1, 15);
    addDocument(u"护照"_qs, {2025, 1, 20});
    for (const bool floating : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("floating=%1 dark=%2").arg(floating).arg(dark).toStdString());
            WarningCollector warnings;
            OffscreenScene scene(calendarScene(floating), QUrl("qrc:/calendar-test.qml"),
                                 {{"services", QVariant::fromValue<QObject *>(services.get())}, {"dark", dark}},
                                 QSize(1000, 700));
            ASSERT_TRUE(scene.root) << scene.errors.toStdString();
            scene.settle();
            // The close button may be absent or merely hidden in the main window; both count as
            // not shown.
            EXPECT_EQ(scene.find("tool-close") != nullptr && scene.find("tool-close")->isVisible(), floating);
            QQuickItem *day = scene.find("cal-day-2025-01-15");
            ASSERT_TRUE(day);
            QQuickItem *dots = findItem(day, u"cal-dots"_qs);
            ASSERT_TRUE(dots);
            EXPECT_EQ(dots->property("kinds").toStringList(), (QStringList{u"birthday"_qs, u"reminder"_qs}));
            // Two dots and a gap of 3 make 13, so each dot is 5 wide: 5 + 3 + 5.
            EXPECT_EQ(dots->implicitWidth(), 13) << "two dots three points apart";
            EXPECT_NE(dots->property("birthdayColor"), dots->property("otherColor"));
            EXPECT_TRUE(scene.find("cal-item-r" + QString::number(reminderId)));
            EXPECT_TRUE(scene.find("cal-badge"));
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
        }
    }
}

// In cells as narrow as the main window's calendar gives them, the 休/班 badge leaves both
// digits of the day in sight.
TEST_F(CalendarToolTest, BadgeLeavesTheDayNumberInSight)
{
    for (const int width : {680, 1000}) {
        SCOPED_TRACE(width);
        WarningCollector warnings;
        OffscreenScene scene(calendarScene(false), QUrl("qrc:/calendar-test.qml"),
                             {{"services", QVariant::fromValue<QObject *>(services.get())}, {"dark", false}},
                             QSize(width, 700));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        scene.settle();
        int checked = 0;
        // A make-up Sunday, an ordinary Monday and two days off, so both kinds of badge and a cell
        // without one are covered, all with two digits.
        for (const Day &day : {Day{2025, 1, 26}, Day{2025, 1, 27}, Day{2025, 1, 28}, Day{2025, 1, 29}}) {
            SCOPED_TRACE(day.description().toStdString());
            QQuickItem *cellItem = scene.find("cal-day-" + day.description());
            ASSERT_TRUE(cellItem);
            QQuickItem *badge = findItem(cellItem, u"cal-badge"_qs);
            QQuickItem *number = findItem(cellItem, u"cal-number"_qs);
            ASSERT_TRUE(badge && number);
            if (!badge->isVisible())
                continue;
            // All three rectangles are brought into scene coordinates, as each item's own are
            // relative to itself and couldn't be compared. Edges that merely touch don't count as
            // an intersection.
            const QRectF badgeRect = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
            const QRectF digits = number->mapRectToScene(QRectF(0, 0, number->width(), number->height()));
            const QRectF cellRect = cellItem->mapRectToScene(QRectF(0, 0, cellItem->width(), cellItem->height()));
            EXPECT_FALSE(badgeRect.intersects(digits)) << "badge " << badgeRect.x() << " digits end "
                                                       << digits.right() << " cell " << cellRect.width();
            EXPECT_TRUE(cellRect.contains(digits));
            EXPECT_TRUE(cellRect.contains(badgeRect));
            ++checked;
        }
        // Cells with a hidden badge are skipped above, so without this count the test would also
        // pass if no badge showed at all.
        EXPECT_EQ(checked, 3); // the 27th is an ordinary Monday
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
    }
}

// Both passes share one fixture, but each scene's view has its own model, which starts on today
// again.
TEST_F(CalendarToolTest, ViewFollowsKeysTapsHeightAndEscape)
{
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        WarningCollector warnings;
        OffscreenScene scene(calendarScene(floating), QUrl("qrc:/calendar-test.qml"),
                             {{"services", QVariant::fromValue<QObject *>(services.get())}, {"dark", false}},
                             QSize(1000, 600));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        QQuickItem *view = scene.find("view");
        ASSERT_TRUE(view);
        // The view makes its model itself; the test takes it from the property to check what keys
        // and clicks did.
        auto *model = qobject_cast<CalendarToolModel *>(view->property("model").value<QObject *>());
        ASSERT_TRUE(model);
        // Without focus on the view the key events below wouldn't reach its handlers.
        view->forceActiveFocus();
        scene.settle();
        EXPECT_EQ(model->weeks(), 6);

        QTest::keyClick(scene.window.get(), Qt::Key_Right);
        EXPECT_EQ(model->selected(), (Day{2025, 1, 16}));
        QTest::keyClick(scene.window.get(), Qt::Key_Down);
        EXPECT_EQ(model->selected(), (Day{2025, 1, 23}));
        // Up and then left undo the two moves before: from the 23rd to the 16th, then the 15th.
        QTest::keyClick(scene.window.get(), Qt::Key_Up);
        QTest::keyClick(scene.window.get(), Qt::Key_Left);
        EXPECT_EQ(model->selected(), clock.today());
        QTest::keyClick(scene.window.get(), Qt::Key_Escape);
        // Escape asks for closing only in the floating panel; in the main window it does nothing
        // to the host.
        EXPECT_EQ(scene.root->property("closed").toInt(), floating ? 1 : 0);

        // Tapping a dimmed day of the next month.
        QQuickItem *dimmed = scene.find("cal-day-2025-02-02");
        ASSERT_TRUE(dimmed);
        // The click is given in window coordinates, so the cell's centre is mapped out of the cell
        // first.
        const QPointF centre = dimmed->mapToScene(QPointF(dimmed->width() / 2, dimmed->height() / 2));
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {}, centre.toPoint());
        scene.settle();
        EXPECT_EQ(model->selected(), (Day{2025, 2, 2}));
        EXPECT_EQ(scene.find("cal-title")->property("text").toString(), u"2025年2月"_qs);

        // A taller window shows more weeks: 10 rows need 774 points of grid.
        scene.window->resize(1000, 1000);
        // The root item doesn't follow the window's size by itself here, so both are set.
        scene.root->setSize(QSizeF(1000, 1000));
        scene.settle();
        EXPECT_EQ(model->weeks(), 10);
        // The last day of ten weeks: February's grid starts on 27 January, and 69 days later is 6
        // April. With six rows it wouldn't be there.
        EXPECT_TRUE(scene.find("cal-day-2025-04-06")->isVisible());

        // A screen reader's press on 今天 and on the ask button does what a tap does.
        EXPECT_TRUE(pressAccessibly(scene.find("cal-today")));
        EXPECT_EQ(model->selected(), clock.today());
        // Compared with the count before the press, as the first pass has already left a question
        // in the list.
        const qsizetype askedBefore = asked.size();
        EXPECT_TRUE(pressAccessibly(scene.find("cal-ask")));
        EXPECT_EQ(asked.size(), askedBefore + 1);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
    }
}

} // namespace

TEST_F(CalendarToolTest, ViewSaysTheCalendarsAreReadUntilTheReadEnds)
{
    // Has to be set before the scene is created, since the view's model asks for events as soon as
    // it exists.
    deferEvents = true;
    WarningCollector warnings;
    OffscreenScene scene(calendarScene(false), QUrl("qrc:/calendar-test.qml"),
                         {{"services", QVariant::fromValue<QObject *>(services.get())}, {"dark", false}},
                         QSize(1000, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.settle();
    ASSERT_TRUE(scene.find("cal-events-loading") && scene.find("cal-no-items"));
    EXPECT_TRUE(scene.find("cal-events-loading")->isVisible());
    // While the read is open the panel mustn't say that the day is empty, as events may still
    // come.
    EXPECT_FALSE(scene.find("cal-no-items")->isVisible());

    ASSERT_FALSE(reads.isEmpty());
    // The last read is the one to end, since the view may have asked more than once while it was
    // laid out, and an earlier read could be outdated.
    finishRead(reads.size() - 1, {{u"周会"_qs, clock.today().localDate(9 * 60), clock.today().localDate(10 * 60), false, {}, {}}});
    ASSERT_EVENTUALLY(!scene.find("cal-events-loading")->isVisible());
    scene.settle();
    EXPECT_FALSE(scene.find("cal-no-items")->isVisible()); // the event is there
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
