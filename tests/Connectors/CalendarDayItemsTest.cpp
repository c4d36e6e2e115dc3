#include "AppLanguage.h"
#include "CalendarEvent.h"
#include "CalendarLabels.h"
#include "Document.h"
#include "LunarCalendar.h"
#include "Person.h"
#include "Reminder.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = CalendarEvent::Kind;

std::shared_ptr<Reminder> reminder(qint64 id, const QString &title, const Day &date, const QString &repeat,
                                   std::optional<int> time = std::nullopt, bool done = false)
{
    return std::make_shared<Reminder>(id, title, QString(), date.dayNumber(), repeat, done, time, QDateTime());
}

std::shared_ptr<Person> person(qint64 id, const QString &name, std::optional<int> month, std::optional<int> day,
                               std::optional<int> year = std::nullopt, bool lunar = false,
                               const QString &relation = QString())
{
    return std::make_shared<Person>(id, name, relation, month, day, year, QString(), QString(), QDateTime(), QString(),
                                    QString(), QString(), QString(), lunar, QString());
}

std::shared_ptr<Document> document(qint64 id, const QString &type, const QString &name, std::optional<Day> expiry,
                                   std::optional<qint64> personId = std::nullopt)
{
    return std::make_shared<Document>(id, type, name, QString(), QString(), std::nullopt,
                                      expiry ? std::optional<qint64>(expiry->dayNumber()) : std::nullopt, QString(),
                                      std::nullopt, QDateTime(), QDateTime(), personId);
}

// "2025-02-28 r1-2025-02-28 标题 | 每月" per item, by day.
QStringList describe(const CalendarDayItems &items)
{
    QList<Day> days = items.keys();
    std::sort(days.begin(), days.end());
    QStringList lines;
    for (const Day &day : days) {
        for (const CalendarEvent &item : items.value(day))
            lines << QStringLiteral("%1 %2 %3 | %4").arg(day.description(), item.id, item.title, item.detail);
    }
    return lines;
}

class CalendarDayItemsTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};

    QStringList reminders(const Day &from, const Day &to, const QList<std::shared_ptr<Reminder>> &list)
    {
        return describe(eventsByDay(from, to, list, {}, {}, {}));
    }
};

TEST_F(CalendarDayItemsTest, RemindersRepeatFromTheirOwnDate)
{
    const auto monthly = reminder(1, u"房租"_qs, {2024, 1, 31}, u"MONTHLY"_qs);
    EXPECT_EQ(reminders({2024, 1, 1}, {2024, 5, 31}, {monthly}),
              (QStringList{u"2024-01-31 r1-2024-01-31 房租 | 每月"_qs, u"2024-02-29 r1-2024-02-29 房租 | 每月"_qs,
                           u"2024-03-31 r1-2024-03-31 房租 | 每月"_qs, u"2024-04-30 r1-2024-04-30 房租 | 每月"_qs,
                           u"2024-05-31 r1-2024-05-31 房租 | 每月"_qs}));
    EXPECT_EQ(reminders({2025, 2, 1}, {2025, 2, 28}, {monthly}), QStringList{u"2025-02-28 r1-2025-02-28 房租 | 每月"_qs});
    // Nothing before its own date.
    EXPECT_TRUE(reminders({2023, 1, 1}, {2024, 1, 30}, {monthly}).isEmpty());
    // 600 occurrences at most: month 599 after the date is the last one.
    const auto old = reminder(2, u"旧"_qs, {2000, 1, 15}, u"MONTHLY"_qs, 545);
    EXPECT_EQ(reminders({2049, 12, 1}, {2049, 12, 31}, {old}), QStringList{u"2049-12-15 r2-2049-12-15 旧 | 09:05"_qs});
    EXPECT_TRUE(reminders({2050, 1, 1}, {2050, 3, 31}, {old}).isEmpty());

    const auto yearly = reminder(3, u"纪念日"_qs, {2024, 2, 29}, u"YEARLY"_qs);
    EXPECT_EQ(reminders({2023, 1, 1}, {2026, 12, 31}, {yearly}),
              (QStringList{u"2024-02-29 r3-2024 纪念日 | 每年"_qs, u"2025-02-28 r3-2025 纪念日 | 每年"_qs,
                           u"2026-02-28 r3-2026 纪念日 | 每年"_qs}));

    for (const QString &rule : {u"NONE"_qs, u""_qs, u"weekly"_qs, u"monthly"_qs}) {
        SCOPED_TRACE(rule.toStdString());
        EXPECT_EQ(reminders({2024, 1, 1}, {2024, 12, 31}, {reminder(4, u"一次"_qs, {2024, 3, 5}, rule)}),
                  QStringList{u"2024-03-05 r4 一次 | 提醒"_qs});
    }
    EXPECT_TRUE(reminders({2024, 1, 1}, {2024, 12, 31}, {reminder(5, u"完成"_qs, {2024, 3, 5}, u"MONTHLY"_qs, {}, true)})
                    .isEmpty());
}

TEST_F(CalendarDayItemsTest, BirthdaysSolarAndLunarWithTheAgeReached)
{
    const auto leapling = person(1, u"小明"_qs, 2, 29, 2000);
    const auto noYear = person(2, u"阿姨"_qs, 3, 8);
    const auto future = person(3, u"宝宝"_qs, 1, 10, 2026);
    const auto impossible = person(4, u"错"_qs, 4, 31, 1990);
    // 腊月十五 of lunar 2024 falls on 2025-01-14.
    const auto lunarLate = person(5, u"奶奶"_qs, 12, 15, 1940, true);
    const auto items = describe(eventsByDay({2025, 1, 1}, {2025, 3, 31}, {},
                                            {leapling, noYear, future, impossible, lunarLate}, {}, {}));
    EXPECT_EQ(items, (QStringList{u"2025-01-14 p5-2024 奶奶的生日 | 84 岁 · 农历腊月十五"_qs,
                                  u"2025-02-28 p1-2025 小明的生日 | 25 岁 · 2月29日"_qs,
                                  u"2025-03-08 p2-2025 阿姨的生日 | 3月8日"_qs}));

    // Day 30 of a lunar month that has 29 days this year falls on its last day.
    std::optional<int> shortMonth;
    for (int month = 1; month <= 12 && !shortMonth; ++month) {
        if (LunarCalendar::monthLength(2025, month) == 29)
            shortMonth = month;
    }
    ASSERT_TRUE(shortMonth);
    const Day last = *LunarCalendar::toSolar(2025, *shortMonth, 29);
    const auto thirtieth = describe(eventsByDay(last, last, {}, {person(6, u"三十"_qs, *shortMonth, 30, {}, true)}, {}, {}));
    ASSERT_EQ(thirtieth.size(), 1);
    EXPECT_TRUE(thirtieth.first().startsWith(last.description() + u" p6-2025"_qs));
    // The day says why the birthday is a day early.
    EXPECT_TRUE(thirtieth.first().endsWith(u" · "_qs + lunarBirthdayMovedText(*shortMonth, u"zh"_qs))) << thirtieth.first().toStdString();
    // In a year whose month has 30 days it is on the 30th, and says nothing more.
    const Day full = *LunarCalendar::toSolar(2023, 12, 30);
    const auto onTheDay = describe(eventsByDay(full, full, {}, {person(6, u"三十"_qs, 12, 30, {}, true)}, {}, {}));
    EXPECT_EQ(onTheDay, QStringList{full.description() + u" p6-2023 三十的生日 | 农历腊月三十"_qs});
}

TEST_F(CalendarDayItemsTest, DocumentExpiriesNameTheirOwnerOnce)
{
    const auto mum = person(1, u"李梅"_qs, {}, {}, {}, false, u"妈妈"_qs);
    const auto other = person(1, u"别人"_qs, {}, {}, {});
    const auto dad = person(2, u"爸爸"_qs, {}, {}, {});
    const Day day{2025, 6, 1};
    const QList<std::shared_ptr<Document>> docs = {
        document(10, u"passport"_qs, u"护照"_qs, day, 1),
        document(11, u"passport"_qs, u"妈妈的护照"_qs, day, 1),
        document(12, u"passport"_qs, u"李梅护照"_qs, day, 1),
        document(13, u"id_card"_qs, u"身份证"_qs, day, 99),
        document(14, u"id_card"_qs, u"身份证"_qs, day, 2),
        document(15, u"id_card"_qs, u"身份证"_qs, std::nullopt, 2),
    };
    const QList<std::shared_ptr<Person>> people = {mum, other, dad};
    EXPECT_EQ(describe(eventsByDay(day, day, {}, {}, docs, peopleById(people))),
              (QStringList{u"2025-06-01 d10 妈妈的护照到期 | 护照"_qs, u"2025-06-01 d11 妈妈的护照到期 | 护照"_qs,
                           u"2025-06-01 d12 李梅护照到期 | 护照"_qs, u"2025-06-01 d13 身份证到期 | 身份证"_qs,
                           u"2025-06-01 d14 爸爸的身份证到期 | 身份证"_qs}));
}

TEST_F(CalendarDayItemsTest, NamesHoldingPlaceholdersShowAsTyped)
{
    struct Case
    {
        const char16_t *owner;
        const char16_t *document;
        const char16_t *title;
    };
    const Case cases[] = {
        {u"小%@", u"护照", u"小%@的护照到期"},
        {u"阿%1", u"护照", u"阿%1的护照到期"},
        {u"李梅", u"卡%@号", u"李梅的卡%@号到期"},
        {u"%@", u"%@", u"%@到期"},
    };
    const Day day{2025, 6, 1};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.owner).toStdString());
        const auto owner = person(1, QString::fromUtf16(c.owner), {}, {});
        const auto items =
            eventsByDay(day, day, {}, {}, {document(10, u"other"_qs, QString::fromUtf16(c.document), day, 1)},
                        peopleById({owner}));
        ASSERT_EQ(items.value(day).size(), 1);
        EXPECT_EQ(items.value(day).first().title, QString::fromUtf16(c.title));
    }
}

TEST_F(CalendarDayItemsTest, ADayListsRemindersThenBirthdaysThenExpiries)
{
    const Day day{2025, 6, 1};
    const auto items = eventsByDay(day, day, {reminder(1, u"甲"_qs, day, u"NONE"_qs)},
                                   {person(2, u"乙"_qs, 6, 1)}, {document(3, u"passport"_qs, u"护照"_qs, day)}, {});
    QList<Kind> kinds;
    for (const auto &item : items.value(day))
        kinds << item.kind;
    EXPECT_EQ(kinds, (QList<Kind>{Kind::reminder, Kind::birthday, Kind::document}));
}

TEST_F(CalendarDayItemsTest, CalendarEventsJoinTheDaysTheyCover)
{
    const auto local = [](const Day &day, int hour, int minute) { return day.localDate(hour * 60 + minute); };
    SourceContext::Event meeting{u"周会"_qs, local({2025, 3, 3}, 9, 30), local({2025, 3, 3}, 10, 0), false, {}, u"三楼"_qs};
    SourceContext::Event trip{u""_qs, local({2025, 2, 27}, 0, 0), local({2025, 3, 3}, 0, 0), true, Day{2025, 3, 2}, {}};
    // Ends at midnight: only its own day.
    SourceContext::Event late{u"夜班"_qs, local({2025, 3, 4}, 22, 0), local({2025, 3, 5}, 0, 0), false, {}, {}};
    CalendarDayItems items = eventsByDay({2025, 3, 1}, {2025, 3, 31}, {}, {}, {}, {});
    addCalendarEvents(items, {2025, 3, 1}, {2025, 3, 31}, {meeting, trip, late});
    EXPECT_EQ(describe(items), (QStringList{u"2025-03-01 e0-2025-03-01 （无标题） | 全天"_qs,
                                            u"2025-03-02 e0-2025-03-02 （无标题） | 全天"_qs,
                                            u"2025-03-03 e1-2025-03-03 周会 | 09:30–10:00 · 三楼"_qs,
                                            u"2025-03-04 e2-2025-03-04 夜班 | 22:00–00:00"_qs}));
    EXPECT_EQ(items.value({2025, 3, 3}).first().kind, Kind::event);
}

TEST_F(CalendarDayItemsTest, LabelsInBothLanguages)
{
    EXPECT_EQ(monthTitle(2025, 3), u"2025年3月"_qs);
    EXPECT_EQ(weekdaySymbols().first(), u"一"_qs);
    EXPECT_EQ(lunarDateText(4, 15, true), u"农历闰四月十五"_qs);
    // 2024-02-04 is 立春, lunar 腊月廿五.
    EXPECT_EQ(lunarLine({2024, 2, 4}), u"农历腊月廿五 · 立春"_qs);
    EXPECT_EQ(holidayDisplayName(u"独立日（补休）"_qs), u"独立日（补休）"_qs);
    {
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_EQ(monthTitle(2025, 3), u"March 2025"_qs);
        EXPECT_EQ(weekdaySymbols().first(), u"Mon"_qs);
        EXPECT_EQ(lunarDateText(4, 15, true), u"Lunar leap 4/15"_qs);
        EXPECT_EQ(lunarLine({2024, 2, 4}), u"Lunar 12/25"_qs);
        EXPECT_EQ(holidayDisplayName(u"独立日（补休）"_qs), u"Independence Day (observed)"_qs);
        EXPECT_EQ(holidayDisplayName(u"感恩节"_qs), u"Thanksgiving Day"_qs);
        EXPECT_EQ(holidayDisplayName(u"没有的节"_qs), u"没有的节"_qs);
    }
}

} // namespace
