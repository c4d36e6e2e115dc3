/*
 * Checks the Chinese lines that sum up calendar events and health readings. Events and readings
 * are built on fixed dates in 2025 and the health summary is handed its own today, so the expected
 * texts do not depend on the clock.
 */
#include "SourceContext.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// The year is fixed because the expected weekdays hang on it: 5 March 2025 is a Wednesday (周三).
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

SourceContext::Event timed(const QString &title, const QDateTime &start, const QDateTime &end, const QString &location = {})
{
    return {title, start, end, false, std::nullopt, location};
}

class SourceContextTest : public OndravaTest
{
};

} // namespace

TEST_F(SourceContextTest, EventLines)
{
    EXPECT_EQ(timed("周会", at(3, 5, 9, 30), at(3, 5, 10), "三楼会议室").line(), QStringLiteral("03-05 周三 09:30–10:00 周会 @三楼会议室"));
    // An end on another date is written with that date; an end on the same day shows its time
    // only.
    EXPECT_EQ(timed("夜班", at(3, 5, 23), at(3, 6, 1)).line(), QStringLiteral("03-05 周三 23:00–03-06 01:00 夜班"));
    EXPECT_EQ(timed(" ", at(3, 9, 8), at(3, 9, 9), "  ").line(), QStringLiteral("03-09 周日 08:00–09:00 （无标题）"));
    // The end is midnight after the trip, 8 March, but the line shows lastDay, 7 March. Once
    // lastDay equals the first day, that part is dropped.
    SourceContext::Event trip{"旅行", at(3, 5, 0), at(3, 8, 0), true, Day::make(2025, 3, 7), ""};
    EXPECT_EQ(trip.line(), QStringLiteral("03-05 周三 全天 旅行（至 03-07）"));
    trip.lastDay = Day::make(2025, 3, 5);
    EXPECT_EQ(trip.line(), QStringLiteral("03-05 周三 全天 旅行"));

    QList<SourceContext::Event> events;
    // All start at the same time and are added from e14 down to e00, so e00 coming first shows
    // that ties are ordered by title.
    for (int i = 0; i < 15; ++i)
        events << timed(QStringLiteral("e%1").arg(14 - i, 2, 10, QLatin1Char('0')), at(3, 10, 9), at(3, 10, 10));
    // Twelve of the 15 events are shown, and a thirteenth line counts the other 3. Exactly 12
    // events need no such line.
    const QStringList lines = SourceContext::calendarSummary(events, 12);
    EXPECT_EQ(lines.size(), 13);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("e00")));
    EXPECT_EQ(lines.last(), QStringLiteral("还有 3 条日程，用 get_calendar_events 查看"));
    EXPECT_EQ(SourceContext::calendarSummary(events.mid(0, 12), 12).size(), 12);
}

TEST_F(SourceContextTest, HealthSummaryLines)
{
    const Day today = *Day::make(2025, 3, 5);
    const QDateTime noon = today.localDate(12 * 60);
    // The step average leaves out today's 3000, hence two days with records. Sleep and heart rate
    // count today: (7.5 + 7) / 2 = 7.25 shows as 7.3, and 72.5 as 73. Weight compares 70.5 with
    // 71.7. The unknown kind and the reading 40 days old give no line.
    QList<SourceContext::HealthPoint> points{
        {"steps", noon.addDays(-1), 8000, {}},  {"steps", noon.addDays(-1).addSecs(-3600), 1, {}},
        {"steps", noon.addDays(-2), 8247, {}},  {"steps", noon, 3000, {}},
        {"sleep", noon.addDays(-1), 7.5, {}},   {"sleep", noon, 7, {}},
        {"heart_rate", noon, 72, {}},            {"heart_rate", noon.addDays(-1), 73, {}},
        {"weight", noon.addDays(-20), 71.7, {}}, {"weight", noon, 70.5, {}},
        {"blood_pressure", noon.addDays(-1), 120, 80.0}, {"other", noon, 1, {}}, {"blood_sugar", noon.addDays(-40), 5, {}},
    };
    EXPECT_EQ(SourceContext::healthSummary(points, today),
              (QStringList{"步数：近 7 天日均 8124 步（2 天有记录）；今天 3000 步", "睡眠：近 7 天平均 7.3 小时（2 天有记录）；最近 7 小时（03-05）",
                           "心率：近 7 天平均 73 次/分（2 天有记录）；最近 72 次/分（03-05）", "体重：最近 70.5 kg（03-05）；30 天内 -1.2 kg",
                           "血压：最近 120/80 mmHg（03-04）"}));
    EXPECT_EQ(SourceContext::healthSummary({{"steps", noon, 3000, {}}}, today), QStringList{"步数：今天 3000 步"});
    // An unchanged weight still shows its sign, as +0.
    EXPECT_EQ(SourceContext::healthSummary({{"weight", noon, 70, {}}, {"weight", noon.addDays(-3), 70, {}}}, today),
              QStringList{"体重：最近 70 kg（03-05）；30 天内 +0 kg"});
    EXPECT_TRUE(SourceContext::healthSummary({}, today).isEmpty());
}
