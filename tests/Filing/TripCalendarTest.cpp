#include "AppLanguage.h"
#include "DataStore.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "TestEnvironment.h"
#include "TripCalendar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Day tripDay(int y, int m, int d)
{
    return *Day::make(y, m, d);
}

using Kind = TripSegment::Kind;

TripSegment leg(int id, Kind kind, const QString &code, const Day &on, std::optional<int> time,
                std::optional<Day> until = std::nullopt)
{
    return TripSegment{id, kind, code, kind == Kind::hotel ? "" : "北京", kind == Kind::hotel ? "" : "上海",
                       on, time, until, true};
}

QStringList eventFiles(const QString &folder)
{
    QStringList texts;
    for (const QString &name : QDir(folder).entryList({"*.ics"}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::ReadOnly);
        texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

} // namespace

class TripCalendarTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        chinese = std::make_unique<LanguageOverride>(QStringLiteral("zh"));
        store = DataStore::inMemory();
        folder = dir.filePath("calendar");
    }

    QList<std::shared_ptr<Reminder>> reminders() const
    {
        auto all = store->all<Reminder>();
        std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a->id() < b->id(); });
        return all;
    }

    std::unique_ptr<LanguageOverride> chinese;
    std::unique_ptr<DataStore> store;
    QTemporaryDir dir;
    QString folder;
    const QDateTime now = QDateTime(QDate(2024, 4, 1), QTime(12, 0));
};

TEST_F(TripCalendarTest, EventsAndRemindersOfEachKind)
{
    const struct
    {
        const char *name;
        TripSegment segment;
        QDateTime start;
        QDateTime end;
        bool allDay;
        QString location;
        QDateTime remind;
        QString title;
    } cases[] = {
        {"flight at 07:30", leg(0, Kind::flight, "CA1234", tripDay(2024, 5, 1), 450),
         QDateTime(QDate(2024, 5, 1), QTime(7, 30)), QDateTime(QDate(2024, 5, 1), QTime(9, 30)), false, "北京",
         QDateTime(QDate(2024, 5, 1), QTime(4, 30)), "CA1234 北京→上海 07:30出发"},
        {"train without time", leg(0, Kind::train, "G1", tripDay(2024, 5, 1), std::nullopt),
         QDateTime(QDate(2024, 5, 1), QTime(0, 0)), QDateTime(QDate(2024, 5, 1), QTime(2, 0)), true, "北京",
         QDateTime(QDate(2024, 5, 1), QTime(9, 0)), "G1 北京→上海 出发"},
        {"train after midnight", leg(0, Kind::train, "Z2", tripDay(2024, 5, 1), 30),
         QDateTime(QDate(2024, 5, 1), QTime(0, 30)), QDateTime(QDate(2024, 5, 1), QTime(2, 30)), false, "北京",
         QDateTime(QDate(2024, 4, 30), QTime(23, 0)), "Z2 北京→上海 00:30出发"},
        {"hotel stay", leg(0, Kind::hotel, "如家酒店", tripDay(2024, 6, 1), std::nullopt, tripDay(2024, 6, 3)),
         QDateTime(QDate(2024, 6, 1), QTime(0, 0)), QDateTime(QDate(2024, 6, 3), QTime(0, 0)), true, "如家酒店",
         QDateTime(QDate(2024, 6, 1), QTime(9, 0)), "今天入住 如家酒店"},
        {"hotel without check-out", leg(0, Kind::hotel, "如家酒店", tripDay(2024, 6, 30), std::nullopt),
         QDateTime(QDate(2024, 6, 30), QTime(0, 0)), QDateTime(QDate(2024, 7, 1), QTime(0, 0)), true, "如家酒店",
         QDateTime(QDate(2024, 6, 30), QTime(9, 0)), "今天入住 如家酒店"},
    };
    for (const auto &c : cases) {
        const CalendarEventDraft event = TripCalendar::eventOf(c.segment);
        EXPECT_EQ(event.title, c.segment.title()) << c.name;
        EXPECT_EQ(event.start, c.start) << c.name;
        EXPECT_EQ(event.end, c.end) << c.name;
        EXPECT_EQ(event.allDay, c.allDay) << c.name;
        EXPECT_EQ(event.location, c.location) << c.name;
        EXPECT_EQ(event.notes, "由岚朵从行程单添加") << c.name;
        EXPECT_EQ(TripCalendar::reminderMoment(c.segment), c.remind) << c.name;
        EXPECT_EQ(TripCalendar::reminderTitle(c.segment), c.title) << c.name;
    }
}

TEST_F(TripCalendarTest, AddsIncludedSegmentsToTheFolderAndTheStore)
{
    QList<TripSegment> segments = {leg(0, Kind::train, "Z2", tripDay(2024, 5, 1), 30),
                                   leg(1, Kind::flight, "CA1", tripDay(2024, 5, 2), 600),
                                   leg(2, Kind::hotel, "如家酒店", tripDay(2024, 6, 1), std::nullopt, tripDay(2024, 6, 3))};
    segments[1].include = false;
    const TripCalendar::Result result = TripCalendar::addTrip(segments, *store, folder, now);
    EXPECT_EQ(result.events, 2);
    EXPECT_EQ(result.reminders, 2);
    EXPECT_EQ(result.error, std::nullopt);
    EXPECT_TRUE(result.saved);

    const auto made = reminders();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->title(), "Z2 北京→上海 00:30出发");
    EXPECT_EQ(made[0]->day(), tripDay(2024, 4, 30));
    EXPECT_EQ(made[0]->time(), 23 * 60);
    EXPECT_EQ(made[0]->note(), "5月1日 00:30");
    EXPECT_EQ(made[0]->repeatRule(), "NONE");
    EXPECT_FALSE(made[0]->done());
    EXPECT_FALSE(made[0]->uid().isEmpty());
    EXPECT_EQ(made[1]->title(), "今天入住 如家酒店");
    EXPECT_EQ(made[1]->note(), "6月1日 入住 · 6月3日 离店");
    EXPECT_EQ(made[1]->time(), 9 * 60);
    EXPECT_FALSE(store->context().hasChanges());

    const QStringList events = eventFiles(folder);
    ASSERT_EQ(events.size(), 2);
    // The stay keeps its own end instead of one day.
    EXPECT_TRUE(events.filter("DTEND;VALUE=DATE:20240603").size() == 1) << events.join('\n').toStdString();

    // Nothing included: nothing written, nothing reported.
    for (auto &segment : segments)
        segment.include = false;
    const auto none = TripCalendar::addTrip(segments, *store, folder, now);
    EXPECT_EQ(none.events, 0);
    EXPECT_EQ(none.reminders, 0);
    EXPECT_EQ(none.error, std::nullopt);
}

TEST_F(TripCalendarTest, AnUnwritableFolderCostsTheEventsNotTheReminders)
{
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const auto result = TripCalendar::addTrip(
        {leg(0, Kind::flight, "CA1", tripDay(2024, 5, 2), 600), leg(1, Kind::train, "G2", tripDay(2024, 5, 3), 600)}, *store,
        folder, now);
    EXPECT_EQ(result.events, 0);
    EXPECT_EQ(result.reminders, 2);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->contains("calendar.writeFolder"));
    EXPECT_EQ(reminders().size(), 2);
    EXPECT_EQ(TripCalendar::calendarMessage({TripCalendar::CalendarOutcome::Case::failed, "磁盘满"}),
              "保存到日历失败：磁盘满");
}

TEST_F(TripCalendarTest, AFailedSaveLeavesNothingBehind)
{
    // A reminder already holds the number the counter gives next, so the save fails.
    const qint64 taken = nextRecordNumber<Reminder>() + 1;
    store->context().insert(
        std::make_shared<Reminder>(taken, "旧", "", tripDay(2024, 1, 1).dayNumber(), "NONE", false, std::nullopt, now));
    ASSERT_TRUE(store->save());
    const auto result = TripCalendar::addTrip({leg(0, Kind::flight, "CA1", tripDay(2024, 5, 2), 600)}, *store, folder, now);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(reminders().size(), 1);
    EXPECT_FALSE(store->context().hasChanges());
    EXPECT_TRUE(eventFiles(folder).isEmpty());
}
