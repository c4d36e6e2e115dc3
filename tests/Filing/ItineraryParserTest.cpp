#include "AppLanguage.h"
#include "ItineraryParser.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

Day day(int y, int m, int d)
{
    return *Day::make(y, m, d);
}

using Kind = TripSegment::Kind;

struct Leg
{
    Kind kind;
    QString code;
    QString from;
    QString to;
    Day day;
    std::optional<int> time;
    std::optional<Day> until = std::nullopt;
};

} // namespace

TEST(ItineraryParserTest, ReadsFlightsTrainsAndStays)
{
    const struct
    {
        const char *name;
        QString text;
        QList<Leg> legs;
    } cases[] = {
        {"train ticket with 次 right after the number",
         "12306 订单\nG123次 北京南→上海虹桥 2024-05-01 08:00开",
         {{Kind::train, "G123", "北京南", "上海虹桥", day(2024, 5, 1), 480}}},
        {"train mode never reads flight numbers",
         "车次信息\nCA1234 D301 2024-05-02 10:15 南京→杭州\n航班 MU5101 2024-05-03 09:00",
         {{Kind::train, "D301", "南京", "杭州", day(2024, 5, 2), 615}}},
        {"flight line needs 航班, 行程单 or flight",
         "CA1234 2024年5月1日 07:30 北京→上海", {}},
        {"航班 on the line",
         "CA1234航班 2024年5月1日 07:30 北京→上海",
         {{Kind::flight, "CA1234", "北京", "上海", day(2024, 5, 1), 450}}},
        {"行程单 anywhere; one segment per number, ids stay consecutive",
         "航空运输电子客票行程单\nMU5101 上海出发→北京到达\n2024-06-01 起飞 09:05\n\n\n\n"
         "CZ3999 无日期\n\n\n\nMU5101 2024-06-09 12:00\nFLIGHT 3U8888 2024/6/10 18:40 成都-拉萨",
         {{Kind::flight, "MU5101", "上海", "北京", day(2024, 6, 1), 545},
          {Kind::flight, "3U8888", "成都", "拉萨", day(2024, 6, 10), 1120}}},
        {"full-width text after normalisation",
         "１２３０６\nＧ１２３次　２０２４－０５－０１　０８：００",
         {{Kind::train, "G123", "", "", day(2024, 5, 1), 480}}},
        {"24:00 is no time of day",
         "车次\nK88 2024-05-01 24:00", {{Kind::train, "K88", "", "", day(2024, 5, 1), std::nullopt}}},
        {"time after the date wins over one before it",
         "Flight CA981 boarding 06:50 date 2024-07-01 depart 08:10",
         {{Kind::flight, "CA981", "", "", day(2024, 7, 1), 490}}},
        {"English month date",
         "Flight e-ticket\nCA981 01JUL2024 PEK 13:00",
         {{Kind::flight, "CA981", "", "", day(2024, 7, 1), 780}}},
        {"hotel stay with name and both days",
         "预订确认\n北京王府井希尔顿酒店\n入住日期：2024-06-01\n离店日期：2024-06-03",
         {{Kind::hotel, "北京王府井希尔顿酒店", "", "", day(2024, 6, 1), std::nullopt, day(2024, 6, 3)}}},
        {"hotel without a name, English labels",
         "Booking\nCheck-in: 2024/06/01\nCheck-out 20240605",
         {{Kind::hotel, "酒店", "", "", day(2024, 6, 1), std::nullopt, day(2024, 6, 5)}}},
        {"hotel without a check-in date within 40 characters",
         "入住须知：请携带身份证，前台办理手续时请出示预订单号，谢谢合作。日期 2024-06-01", {}},
        {"flight then the stay",
         "行程单\nCA1234 2024-05-01 07:30\n入住 2024-05-01 如家酒店",
         {{Kind::flight, "CA1234", "", "", day(2024, 5, 1), 450},
          {Kind::hotel, "如家酒店", "", "", day(2024, 5, 1), std::nullopt}}},
        {"an impossible date gives no segment", "行程单\nCA1234 2024-02-30 07:30", {}},
    };
    LanguageOverride chinese(QStringLiteral("zh"));
    for (const auto &c : cases) {
        const QList<TripSegment> got = ItineraryParser::parse(c.text);
        ASSERT_EQ(got.size(), c.legs.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            const TripSegment &s = got.at(i);
            const Leg &want = c.legs.at(i);
            EXPECT_EQ(s.id, i) << c.name;
            EXPECT_EQ(s.kind, want.kind) << c.name;
            EXPECT_EQ(s.code, want.code) << c.name;
            EXPECT_EQ(s.from, want.from) << c.name;
            EXPECT_EQ(s.to, want.to) << c.name;
            EXPECT_EQ(s.day, want.day) << c.name;
            EXPECT_EQ(s.time, want.time) << c.name;
            EXPECT_EQ(s.until, want.until) << c.name;
            EXPECT_TRUE(s.include) << c.name;
        }
    }
}

TEST(ItineraryParserTest, QuickTestTimesAndDates)
{
    EXPECT_TRUE(ItineraryParser::looksLikeItinerary("FLIGHT ca123"));
    EXPECT_TRUE(ItineraryParser::looksLikeItinerary("ｃｈｅｃｋ－ｉｎ"));
    EXPECT_FALSE(ItineraryParser::looksLikeItinerary("交易明细 2024-05-01"));

    EXPECT_EQ(ItineraryParser::firstTime(std::nullopt), std::nullopt);
    EXPECT_EQ(ItineraryParser::firstTime("07:30"), 450);
    // Only the first match counts.
    EXPECT_EQ(ItineraryParser::firstTime("25:10 then 08:00"), std::nullopt);
    EXPECT_EQ(ItineraryParser::firstTime("8:60"), std::nullopt);

    EXPECT_EQ(ItineraryParser::dateAfter({"入住日期", "入住"}, "入住 无 入住日期 2024.6.1"), day(2024, 6, 1));
    EXPECT_EQ(ItineraryParser::dateAfter({"check-in"}, "CHECK-IN 2024-06-01"), day(2024, 6, 1));
    EXPECT_EQ(ItineraryParser::dateAfter({"离店"}, "没有这个词"), std::nullopt);
}

TEST(ItineraryParserTest, SegmentTexts)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    TripSegment flight{0, Kind::flight, "CA1234", "北京", "上海", day(2024, 5, 1), 450, std::nullopt, true};
    EXPECT_EQ(flight.title(), "CA1234 北京→上海");
    EXPECT_EQ(flight.detail(), "5月1日 07:30");
    EXPECT_EQ(flight.reminderHint(), "提前 3 小时提醒");
    EXPECT_EQ(flight.leadMinutes(), 180);

    TripSegment train{1, Kind::train, "G1", "", "", day(2024, 5, 1), std::nullopt, std::nullopt, true};
    EXPECT_EQ(train.detail(), "5月1日");
    EXPECT_EQ(train.leadMinutes(), 90);
    EXPECT_EQ(train.reminderHint(), "提前 1.5 小时提醒");

    TripSegment stay{2, Kind::hotel, "如家酒店", "", "", day(2024, 6, 1), std::nullopt, day(2024, 6, 3), true};
    EXPECT_EQ(stay.title(), "入住 如家酒店");
    EXPECT_EQ(stay.detail(), "6月1日 入住 · 6月3日 离店");
    EXPECT_EQ(stay.reminderHint(), "当天 9:00 提醒");
    EXPECT_EQ(stay.leadMinutes(), 0);
    stay.until.reset();
    EXPECT_EQ(stay.detail(), "6月1日 入住");
}

TEST(ItineraryParserTest, HostileTextEndsQuickly)
{
    // Many lines with numbers and dates, a very long line of Han characters for the route and
    // hotel patterns, and a long run of digits for the date patterns.
    QString text = QStringLiteral("行程单\n");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("CA%1 2024-05-01 07:30 北京→上海\n").arg(1000 + i % 9000);
    text += QString(200000, u'酒') + QString(100000, u'9') + QStringLiteral("入住") + QString(50000, u'-');
    QElapsedTimer timer;
    timer.start();
    const QList<TripSegment> got = ItineraryParser::parse(text);
    EXPECT_EQ(got.size(), 9000);
    EXPECT_LT(timer.elapsed(), 20000);
}
