#include "CalendarReader.h"

#include "AppDefaults.h"
#include "CalendarEventsTool.h"
#include "CalendarStore.h"
#include "TestCalendarStore.h"
#include "TestEnvironment.h"
#include "../Tools/ToolTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

CalendarEntry timed(const QString &title, const QDateTime &start, const QDateTime &end)
{
    return {title, start, end, false, {}, false};
}

class CalendarReaderTest : public OndravaTest
{
protected:
    void writeCalendar(const QString &name, const QByteArray &body)
    {
        const QString folder = env.path("calendars/home");
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + body + "END:VCALENDAR\r\n");
    }
    std::shared_ptr<TestCalendarStore> store = std::make_shared<TestCalendarStore>();
    std::shared_ptr<TestFolderChooser> chooser = std::make_shared<TestFolderChooser>();
};

} // namespace

TEST_F(CalendarReaderTest, ReadsWholeLocalDaysAndDropsDeclined)
{
    CalendarReader reader(store, chooser, appDefaults());
    CalendarEntry declined = timed(QStringLiteral("不去"), at(3, 8, 10), at(3, 8, 11));
    declined.declinedByUser = true;
    CalendarEntry trip{QStringLiteral("旅行"), at(3, 9, 0), at(3, 12, 0), true, QStringLiteral("杭州"), false};
    store->entries = {timed(QString(), at(3, 8, 9), at(3, 8, 10)), declined, trip};

    const auto events = reader.events(*Day::make(2025, 3, 8), 3);
    EXPECT_EQ(store->asked, std::make_pair(at(3, 8, 0), at(3, 11, 0)));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].title, QString());
    EXPECT_FALSE(events[0].lastDay);
    EXPECT_TRUE(events[1].allDay);
    EXPECT_EQ(events[1].lastDay, Day::make(2025, 3, 11));
    EXPECT_EQ(events[1].location, QStringLiteral("杭州"));

    reader.events(*Day::make(2025, 3, 8), 0);
    EXPECT_EQ(store->asked.first, store->asked.second);

    // Without access nothing is read and nobody is asked.
    for (int status : {0, 1, 2, 4}) {
        store->access = status;
        store->asked = {};
        EXPECT_TRUE(reader.events(*Day::make(2025, 3, 8), 3).isEmpty());
        EXPECT_FALSE(store->asked.first.isValid());
    }
    EXPECT_EQ(chooser->asked, 0);
}

TEST_F(CalendarReaderTest, RequestAccessStoresTheChosenFolder)
{
    store->access = FolderAccess::notDetermined;
    CalendarReader reader(store, chooser, appDefaults());
    int changes = 0;
    QObject::connect(&reader, &CalendarReader::statusChanged, [&] { ++changes; });

    // Cancelled: the setting stays unset and access stays missing.
    EXPECT_FALSE(QCoro::waitFor(reader.requestAccess()));
    EXPECT_EQ(chooser->lastPreset, QDir(env.dataDirectory()).filePath(QStringLiteral("calendars")));
    EXPECT_FALSE(appDefaults().contains(QString::fromLatin1(kCalendarReadFolderKey)));

    chooser->answer = env.path("mine");
    chooser->onChoose = [this] { store->access = FolderAccess::granted; };
    EXPECT_TRUE(QCoro::waitFor(reader.requestAccess()));
    EXPECT_EQ(reader.folder(), env.path("mine"));
    EXPECT_EQ(reader.status(), FolderAccess::granted);
    EXPECT_EQ(changes, 1);
}

TEST_F(CalendarReaderTest, ToolReadsOnlyWhenSwitchedOnAndReadable)
{
    bool allowed = false;
    CalendarReader reader(store, chooser, appDefaults());
    const Tool tool = calendarEventsTool([&allowed] { return allowed; }, &reader);
    const QString off = QStringLiteral("用户没有开启日历读取，可以引导去 我的 → 分身 → 数据来源 开启");
    EXPECT_EQ(runTool(tool, {}).text, off);
    allowed = true;
    store->access = FolderAccess::denied;
    EXPECT_EQ(runTool(tool, {}).text, off);
    store->access = FolderAccess::granted;

    EXPECT_EQ(runTool(tool, {{"start", "2025-03-01"}, {"days", JSON::number(45)}}).text,
              QStringLiteral("2025-03-01 起 31 天内没有日程"));
    EXPECT_EQ(store->asked.second, at(4, 1, 0));
    runTool(tool, {{"days", JSON::number(0)}, {"start", "随便"}});
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    EXPECT_EQ(store->asked, std::make_pair(today.localDate(0), today.adding(1).localDate(0)));

    for (int i = 0; i < 120; ++i)
        store->entries << timed(QStringLiteral("t%1").arg(i), at(3, 1, 8).addSecs(60 * (119 - i)), at(3, 1, 9));
    const QStringList lines = runTool(tool, {{"start", "2025-03-01"}}).text.split(u'\n');
    EXPECT_EQ(lines.size(), 101);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("t119")));
    EXPECT_EQ(lines.last(), QStringLiteral("还有 20 条，缩短时间范围再查"));
}

TEST_F(CalendarReaderTest, VdirFolderExpandsRepeatsAndSkipsBadFiles)
{
    writeCalendar("weekly.ics", "BEGIN:VEVENT\r\nUID:w\r\nDTSTART:20250303T010000Z\r\nDTEND:20250303T020000Z\r\nSUMMARY:周会\r\n"
                                "RRULE:FREQ=WEEKLY;COUNT=10\r\nEXDATE:20250310T010000Z\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nUID:w\r\nRECURRENCE-ID:20250317T010000Z\r\nDTSTART:20250318T030000Z\r\n"
                               "DTEND:20250318T040000Z\r\nSUMMARY:周会改期\r\nEND:VEVENT\r\n");
    writeCalendar("trip.ics", "BEGIN:VEVENT\r\nUID:t\r\nDTSTART;VALUE=DATE:20250305\r\nDTEND;VALUE=DATE:20250308\r\nSUMMARY:旅行\r\nEND:VEVENT\r\n");
    writeCalendar("zoned.ics",
                  "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0900\r\n"
                  "TZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                  "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;TZID=Asia/Tokyo:20250306T100000\r\nDTEND;TZID=Asia/Tokyo:20250306T110000\r\n"
                  "SUMMARY:东京\r\nEND:VEVENT\r\n");
    writeCalendar("declined.ics", "BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20250304T010000Z\r\nDTEND:20250304T020000Z\r\nSUMMARY:不去\r\n"
                                  "ATTENDEE;PARTSTAT=DECLINED:mailto:Me@example.org\r\n"
                                  "ATTENDEE;PARTSTAT=ACCEPTED:mailto:other@example.org\r\nEND:VEVENT\r\n");
    writeCalendar("other-declined.ics", "BEGIN:VEVENT\r\nUID:o\r\nDTSTART:20250304T050000Z\r\nDTEND:20250304T060000Z\r\n"
                                        "SUMMARY:别人不去\r\nATTENDEE;PARTSTAT=DECLINED:mailto:other@example.org\r\nEND:VEVENT\r\n");
    writeCalendar("latin1.ics", "BEGIN:VEVENT\r\nUID:l\r\nDTSTART:20250304T010000Z\r\nDTEND:20250304T020000Z\r\nSUMMARY:caf\xe9\r\nEND:VEVENT\r\n");
    writeCalendar("daily.ics", "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20250301T000000Z\r\nDTEND:20250301T000001Z\r\nSUMMARY:每分\r\n"
                               "RRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\n");
    writeCalendar("broken.ics", "not a calendar");
    QFile::link(env.path("calendars/home/trip.ics"), env.path("calendars/home/link.ics"));

    appDefaults().setValue(QString::fromLatin1(kCalendarReadFolderKey), env.path("calendars"));
    auto vdir = std::make_shared<VdirCalendarStore>([] { return CalendarReader::folderIn(appDefaults()); },
                                                    [] { return QStringList{QStringLiteral("me@example.org")}; });
    CalendarReader reader(vdir, chooser, appDefaults());
    ASSERT_EQ(reader.status(), FolderAccess::granted);
    auto events = reader.events(*Day::make(2025, 3, 1), 21);
    SourceContext::sortEvents(events);
    QStringList titles;
    int everyMinute = 0;
    for (const auto &event : events) {
        if (event.title == QStringLiteral("每分"))
            ++everyMinute;
        else
            titles << event.title + u'@' + event.start.toUTC().toString(QStringLiteral("MM-dd hh:mm"));
    }
    EXPECT_EQ(everyMinute, VdirCalendarStore::maxInstances);
    EXPECT_EQ(titles.filter(QStringLiteral("旅行")).size(), 1);
    EXPECT_TRUE(titles.contains(QStringLiteral("东京@03-06 01:00")));
    EXPECT_TRUE(titles.contains(QStringLiteral("周会改期@03-18 03:00")));
    EXPECT_FALSE(titles.contains(QStringLiteral("周会@03-17 01:00")));
    EXPECT_FALSE(titles.contains(QStringLiteral("周会@03-10 01:00")));
    EXPECT_TRUE(titles.contains(QStringLiteral("别人不去@03-04 05:00")));
    EXPECT_EQ(titles.filter(QStringLiteral("不去")).size(), 1);
    EXPECT_EQ(titles.filter(QStringLiteral("caf")).size(), 0);
    for (const auto &event : events)
        if (event.allDay) {
            EXPECT_EQ(Day::fromLocal(event.start), Day::make(2025, 3, 5));
            EXPECT_EQ(event.lastDay, Day::make(2025, 3, 7));
        }

    EXPECT_EQ(FolderAccess::status(env.path("none")), FolderAccess::notDetermined);
}

// Every RDATE value is an occurrence, however the dates are written, beside the rule and
// minus EXDATE; each case lists the occurrences in the first three weeks of March 2025 (UTC).
TEST_F(CalendarReaderTest, EveryRecurrenceDateIsAnOccurrence)
{
    struct Case
    {
        const char *name;
        QByteArray lines;
        QStringList expected;
    };
    const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Asia/Shanghai\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                            "TZOFFSETFROM:+0800\r\nTZOFFSETTO:+0800\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const QList<Case> cases = {
        {"one zoned line with several dates",
         zone + "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Asia/Shanghai:20250301T150000\r\nDURATION:PT1H\r\nSUMMARY:复诊\r\n"
                "RDATE;TZID=Asia/Shanghai:20250308T150000,20250315T150000\r\nEND:VEVENT\r\n",
         {"03-01 07:00-08:00", "03-08 07:00-08:00", "03-15 07:00-08:00"}},
        {"separate lines",
         zone + "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;TZID=Asia/Shanghai:20250301T150000\r\nDURATION:PT1H\r\n"
                "RDATE;TZID=Asia/Shanghai:20250304T150000\r\nSUMMARY:复诊\r\nRDATE;TZID=Asia/Shanghai:20250305T150000\r\n"
                "LOCATION:医院\r\nRDATE;TZID=Asia/Shanghai:20250306T150000\r\nEND:VEVENT\r\n",
         {"03-01 07:00-08:00", "03-04 07:00-08:00", "03-05 07:00-08:00", "03-06 07:00-08:00"}},
        {"UTC lines",
         "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20250302T010000Z\r\nDTEND:20250302T013000Z\r\nSUMMARY:复诊\r\n"
         "RDATE:20250309T010000Z\r\nRDATE:20250316T020000Z\r\nEND:VEVENT\r\n",
         {"03-02 01:00-01:30", "03-09 01:00-01:30", "03-16 02:00-02:30"}},
        {"periods keep their own length",
         "BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20250303T010000Z\r\nDTEND:20250303T020000Z\r\nSUMMARY:复诊\r\n"
         "RDATE;VALUE=PERIOD:20250310T010000Z/20250310T040000Z,20250311T050000Z/PT30M\r\nEND:VEVENT\r\n",
         {"03-03 01:00-02:00", "03-10 01:00-04:00", "03-11 05:00-05:30"}},
        {"beside a rule and minus EXDATE",
         "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20250303T010000Z\r\nDTEND:20250303T020000Z\r\nSUMMARY:复诊\r\n"
         "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20250305T010000Z,20250306T010000Z\r\nEXDATE:20250306T010000Z\r\n"
         "EXDATE:20250310T010000Z\r\nRDATE:20250320T010000Z\r\nEND:VEVENT\r\n",
         {"03-03 01:00-02:00", "03-05 01:00-02:00", "03-20 01:00-02:00"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case: a store keeps what it read until its watcher hears of a change.
        const QString folder = env.path(QStringLiteral("rdates/%1").arg(++n));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/event.ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + c.lines + "END:VCALENDAR\r\n");
        file.close();
        auto vdir = std::make_shared<VdirCalendarStore>([folder] { return folder; }, [] { return QStringList(); });
        auto events = vdir->events(at(3, 1, 0).addDays(-1), at(3, 22, 0));
        std::sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        QStringList found;
        for (const auto &event : events)
            found << event.start.toUTC().toString(QStringLiteral("MM-dd hh:mm")) + u'-'
                         + event.end.toUTC().toString(QStringLiteral("hh:mm"));
        EXPECT_EQ(found.join(u", ").toStdString(), c.expected.join(u", ").toStdString());
    }
}

TEST_F(CalendarReaderTest, AllDayRecurrenceDatesAreWholeDays)
{
    writeCalendar("days.ics", "BEGIN:VEVENT\r\nUID:f\r\nDTSTART;VALUE=DATE:20250301\r\nSUMMARY:值班\r\n"
                              "RDATE;VALUE=DATE:20250308,20250315\r\nEND:VEVENT\r\n");
    appDefaults().setValue(QString::fromLatin1(kCalendarReadFolderKey), env.path("calendars"));
    VdirCalendarStore vdir([] { return CalendarReader::folderIn(appDefaults()); }, [] { return QStringList(); });
    auto events = vdir.events(at(3, 1, 0), at(3, 22, 0));
    std::sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    QStringList days;
    for (const auto &event : events) {
        EXPECT_TRUE(event.allDay);
        days << event.start.date().toString(QStringLiteral("MM-dd"));
    }
    EXPECT_EQ(days.join(u' ').toStdString(), "03-01 03-08 03-15");
}
