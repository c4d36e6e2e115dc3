// Calendar files written by another program (fixtures/ical-generator, made by
// scripts/calendar-fixtures/generate.sh), read as the calendar shows them.
#include "CalendarStore.h"
#include "TestPaths.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The reader's local zone for one test: floating times are read in it.
class LocalZone
{
public:
    explicit LocalZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

class CalendarFixturesTest : public OndravaTest
{
protected:
    QString folder()
    {
        const QString to = env.path("calendars/fixtures");
        QDir().mkpath(to);
        const QDir from(TestPaths::source(u"tests/Connectors/fixtures/ical-generator"));
        for (const QString &name : from.entryList({QStringLiteral("*.ics")}, QDir::Files))
            QFile::copy(from.filePath(name), to + u'/' + name);
        return env.path("calendars");
    }

    // "title@MM-dd hh:mm" in UTC; all-day ones "title@MM-dd…MM-dd" in local dates, end excluded.
    static QStringList read(const VdirCalendarStore &store, const QDateTime &from, const QDateTime &to)
    {
        QStringList out;
        for (const CalendarEntry &entry : store.events(from, to)) {
            if (entry.allDay)
                out << entry.title + u'@' + entry.start.toString(u"MM-dd"_qs) + u"…"_qs + entry.end.toString(u"MM-dd"_qs);
            else
                out << entry.title + u'@' + entry.start.toUTC().toString(u"MM-dd hh:mm"_qs);
        }
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(CalendarFixturesTest, EventsOfAnotherWriterReadAsWritten)
{
    LocalZone shanghai("Asia/Shanghai");
    const QString root = folder();
    VdirCalendarStore store([root] { return root; }, [] { return QStringList(); });
    const QStringList events = read(store, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 9, 1), QTime(0, 0)));
    const QStringList expected = {
        // Weekly on Monday and Wednesday: one dropped (EXDATE), one moved (RECURRENCE-ID).
        u"周会@03-03 01:00"_qs, u"周会@03-12 01:00"_qs, u"周会@03-17 01:00"_qs, u"周会@03-19 01:00"_qs,
        u"周会改期@03-11 06:00"_qs,
        // 08:00 in Berlin, before and after summer time; the moved morning in Berlin time too.
        u"晨会@03-28 07:00"_qs, u"晨会@03-29 07:00"_qs, u"晨会@03-30 06:00"_qs, u"晨会@04-01 06:00"_qs,
        u"晨会改期@03-31 08:00"_qs,
        u"生日@03-05…03-06"_qs, u"旅行@03-07…03-10"_qs,
        // A zone named without VTIMEZONE, and a Windows zone name.
        u"上海@03-05 18:00"_qs, u"东京@03-06 01:00"_qs,
        // Floating: 09:00 in the reader's zone.
        u"浮动@03-12 01:00"_qs,
        // Only months with a 31st count.
        u"月底@01-31 12:00"_qs, u"月底@03-31 12:00"_qs, u"月底@05-31 12:00"_qs, u"月底@07-31 12:00"_qs, u"月底@08-31 12:00"_qs,
    };
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(events, sorted);
}

// A rule that repeats every second costs what its occurrences in the range cost, not the
// walk from a start years before.
TEST_F(CalendarFixturesTest, EverySecondIsBoundedByTheRange)
{
    const QString dir = env.path("calendars/fast");
    QDir().mkpath(dir);
    QFile file(dir + u"/seconds.ics"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n";
    for (int i = 0; i < 10; ++i)
        body += "BEGIN:VEVENT\r\nUID:s" + QByteArray::number(i) + "\r\nDTSTART:20200101T000000Z\r\nDTEND:20200101T000001Z\r\n"
                "SUMMARY:tick\r\nRRULE:FREQ=SECONDLY" + (i % 2 ? ";COUNT=2000000000" : "") + "\r\nEND:VEVENT\r\n";
    file.write(body + "END:VCALENDAR\r\n");
    file.close();
    const QString root = env.path("calendars");
    VdirCalendarStore store([root] { return root; }, [] { return QStringList(); });
    QElapsedTimer timer;
    timer.start();
    const auto events = store.events(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC),
                                     QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC));
    EXPECT_LT(timer.elapsed(), 5000); // each read took over ten seconds
    // The rules without COUNT give their bound of occurrences each.
    EXPECT_GE(events.size(), 5 * VdirCalendarStore::maxInstances);
    EXPECT_LE(events.size(), 10 * VdirCalendarStore::maxInstances);
}
