// The lunar table and solar terms against an independent reference: months and terms worked
// out from ephemeris new moons and solar longitudes (fixtures/lunar-reference.txt, written by
// scripts/lunar-tables/reference.sh).
#include "LunarCalendar.h"
#include "TestPaths.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

Day dayOf(const QString &text)
{
    const QStringList parts = text.split(u'-');
    return *Day::make(parts.value(0).toLongLong(), parts.value(1).toInt(), parts.value(2).toInt());
}

struct Reference
{
    // Per lunar year: its leap month (0: none) and the first day of each month and of the
    // next year.
    QList<std::tuple<qint64, int, QList<Day>>> years;
    // Per Gregorian year: the days of 小寒 … 冬至.
    QList<std::pair<qint64, QList<Day>>> terms;
};

Reference readReference()
{
    Reference out;
    QFile file(TestPaths::source(u"tests/Store/fixtures/lunar-reference.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u' ');
        if (fields.first() == u"T") {
            const qint64 year = fields.at(1).toLongLong();
            QList<Day> days;
            for (const QString &monthDay : fields.mid(2))
                days << dayOf(QString::number(year) + u'-' + monthDay);
            out.terms.append({year, days});
            continue;
        }
        QList<Day> starts;
        for (const QString &text : fields.mid(2))
            starts << dayOf(text);
        out.years.append({fields.at(0).toLongLong(), fields.at(1).toInt(), starts});
    }
    return out;
}

} // namespace

// Every day of 1901 to 2099 reads as the reference has it. The reference's ephemeris puts four
// new moons less than five minutes after Beijing midnight where the published table keeps the
// day before: three of 1914–1920, when the calendar was still reckoned in Beijing's local
// time (UTC+7:46), and 2097-08-08 00:01:49, within the uncertainty of Earth's rotation that
// far ahead. There the table's month starts a day earlier, and only there may the two differ.
TEST(LunarReference, EveryMonthStartAndLeapMonthAgree)
{
    const Reference reference = readReference();
    ASSERT_EQ(reference.years.size(), 199);
    const QSet<Day> publishedEarlier = {Day{1914, 11, 18}, Day{1916, 2, 4}, Day{1920, 11, 11}, Day{2097, 8, 8}};

    QStringList disagreements;
    int missing = 0, missingInLeapMonths = 0;
    QSet<Day> seenEarlier;
    // Where the table's month begins: the reference's day, or the day before it for the four.
    const auto tableStart = [&](const Day &reference) {
        if (!publishedEarlier.contains(reference))
            return reference.dayNumber();
        seenEarlier.insert(reference);
        return reference.dayNumber() - 1;
    };
    for (const auto &[year, leap, starts] : reference.years) {
        ASSERT_EQ(starts.size(), (leap ? 13 : 12) + 1) << year;
        for (int i = 0; i + 1 < starts.size(); ++i) {
            const LunarDate first{year, leap == 0 || i < leap ? i + 1 : i, 1, leap != 0 && i == leap};
            const qint64 begin = tableStart(starts[i]), end = tableStart(starts[i + 1]);
            for (qint64 n = begin; n < end; ++n) {
                const LunarDate expected{first.year, first.month, int(n - begin) + 1, first.leap};
                if (LunarCalendar::fromSolar(Day::fromDayNumber(n)) != expected)
                    disagreements << Day::fromDayNumber(n).description();
            }
            // Every lunar day 1 to 30 of the month: its solar day where the month has it, none
            // where it does not, and the month's last day from the form that asks for it.
            for (int d = 1; d <= 30; ++d) {
                const qint64 n = begin + d - 1;
                const auto expected = n < end ? std::optional<Day>(Day::fromDayNumber(n)) : std::nullopt;
                const Day last = Day::fromDayNumber(std::min(n, end - 1));
                if (LunarCalendar::toSolar(first.year, first.month, d, first.leap) != expected
                    || LunarCalendar::toSolarOrLastDay(first.year, first.month, d, first.leap) != last
                    || LunarCalendar::monthLength(first.year, first.month, first.leap) != int(end - begin))
                    disagreements << u"to solar %1 %2%3 %4"_qs.arg(first.year).arg(first.leap ? u"leap "_qs : QString())
                                         .arg(first.month).arg(d);
                if (!first.leap && lunarToSolar(first.year, first.month, d) != expected)
                    disagreements << u"lunarToSolar %1 %2 %3"_qs.arg(first.year).arg(first.month).arg(d);
                missing += !expected;
                missingInLeapMonths += !expected && first.leap;
            }
        }
    }
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(u' ').toStdString();
    EXPECT_EQ(seenEarlier, publishedEarlier);
    // Every 30th of a 29-day month, of ordinary and leap months alike.
    EXPECT_EQ(missing, 1156);
    EXPECT_EQ(missingInLeapMonths, 53);
}

// A birthday on a lunar 30th, looked up from each day of the year before it: in a year whose
// month has 29 days it falls on that month's last day, never skipping the year, never on the
// day it is looked up from unless that is the day.
TEST(LunarReference, BirthdaysOnTheThirtiethFallOnTheLastDayOfAShortMonth)
{
    const Reference reference = readReference();
    ASSERT_EQ(reference.years.size(), 199);
    const QSet<Day> publishedEarlier = {Day{1914, 11, 18}, Day{1916, 2, 4}, Day{1920, 11, 11}, Day{2097, 8, 8}};
    const auto tableStart = [&](const Day &day) { return day.dayNumber() - (publishedEarlier.contains(day) ? 1 : 0); };
    // The day each ordinary month's birthday falls on, in order of time.
    QList<std::pair<int, Day>> birthdays;
    int shortMonths = 0;
    for (const auto &[year, leap, starts] : reference.years) {
        for (int i = 0; i + 1 < starts.size(); ++i) {
            if (leap != 0 && i == leap)
                continue;
            const qint64 begin = tableStart(starts[i]), end = tableStart(starts[i + 1]);
            shortMonths += end - begin == 29;
            birthdays.append({leap == 0 || i < leap ? i + 1 : i, Day::fromDayNumber(std::min(begin + 29, end - 1))});
        }
    }
    QStringList disagreements;
    for (int month = 1; month <= 12; ++month) {
        std::optional<Day> previous;
        for (const auto &[m, birthday] : birthdays) {
            if (m != month)
                continue;
            // From the day after the one before, and from the day itself.
            for (const Day &from : {previous ? previous->adding(1) : birthday.adding(-300), birthday}) {
                if (from.year < 1902 || from.year > 2097)
                    continue;
                if (nextBirthday(from, month, 30, true) != birthday)
                    disagreements << u"%1/30 from %2"_qs.arg(month).arg(from.description());
            }
            previous = birthday;
        }
    }
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(u' ').toStdString();
    EXPECT_GT(shortMonths, 1000);
    // The two of the report: 五月三十 from 2017-09-15 is 2018's 五月廿九, not 2019's 五月三十; and
    // 腊月三十 in the years 2024–2028, whose 腊月 all have 29 days, is never the day asked from.
    EXPECT_EQ(nextBirthday({2017, 9, 15}, 5, 30, true), (Day{2018, 7, 12}));
    for (const Day &from : {Day{2025, 3, 1}, Day{2026, 3, 1}, Day{2027, 3, 1}, Day{2028, 3, 1}}) {
        const auto next = nextBirthday(from, 12, 30, true);
        ASSERT_TRUE(next);
        EXPECT_NE(*next, from);
        EXPECT_EQ(LunarCalendar::fromSolar(*next), (LunarDate{from.year, 12, 29, false}));
        EXPECT_TRUE(lunarBirthdayMoved(*next, 30));
    }
}

// The new years the calendar screen had a day off: new moons 2027-02-06 23:56 and
// 2030-02-03 00:07 Beijing time; and the leap months the old table placed a month late.
TEST(LunarReference, NewYearsAndLeapMonthsNearMidnight)
{
    EXPECT_EQ(LunarCalendar::fromSolar({2027, 2, 6}), (LunarDate{2027, 1, 1, false}));
    EXPECT_EQ(LunarCalendar::fromSolar({2027, 2, 5}), (LunarDate{2026, 12, 29, false}));
    EXPECT_EQ(LunarCalendar::fromSolar({2030, 2, 3}), (LunarDate{2030, 1, 1, false}));
    EXPECT_EQ(LunarCalendar::fromSolar({2030, 2, 2}), (LunarDate{2029, 12, 30, false}));
    EXPECT_EQ(LunarCalendar::toSolar(1917, 2, 1, true), (Day{1917, 3, 23}));
    EXPECT_EQ(LunarCalendar::toSolar(1922, 5, 1, true), (Day{1922, 6, 25}));
    EXPECT_EQ(LunarCalendar::toSolar(1987, 6, 1, true), (Day{1987, 7, 26}));
    EXPECT_FALSE(LunarCalendar::toSolar(1987, 7, 1, true));
}

// Solar terms on the reference's days, but for three that fall within a minute of Beijing
// midnight (1911-05-06 23:59:47, 1951-12-22 23:59:50, 2084-03-20 00:00:47), where the
// published table has the neighbouring day.
TEST(LunarReference, SolarTermsFallOnTheReferenceDays)
{
    const Reference reference = readReference();
    ASSERT_EQ(reference.terms.size(), 199);
    const QSet<Day> nearMidnight = {Day{1911, 5, 6}, Day{1951, 12, 22}, Day{2084, 3, 20}};
    const QStringList names = QStringLiteral("小寒 大寒 立春 雨水 惊蛰 春分 清明 谷雨 立夏 小满 芒种 夏至 小暑 大暑 "
                                             "立秋 处暑 白露 秋分 寒露 霜降 立冬 小雪 大雪 冬至")
                                  .split(u' ');
    const auto termOn = [](const Day &d) { return solarTermName(d.year, d.month, d.day); };
    QStringList disagreements;
    int neighbours = 0;
    for (const auto &[year, days] : reference.terms) {
        ASSERT_EQ(days.size(), 24) << year;
        for (int k = 0; k < 24; ++k) {
            const Day day = days[k];
            if (termOn(day) == names.at(k))
                continue;
            if (nearMidnight.contains(day) && (termOn(day.adding(-1)) == names.at(k) || termOn(day.adding(1)) == names.at(k))) {
                ++neighbours;
                continue;
            }
            disagreements << day.description();
        }
    }
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(u' ').toStdString();
    EXPECT_EQ(neighbours, 3);
}
