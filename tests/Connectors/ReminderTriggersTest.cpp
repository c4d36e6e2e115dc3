/*
 * Checks the functions that turn documents, birthdays and reminders into dated notification
 * triggers, with the exact keys, dates and Chinese or English texts they must give. Small helpers
 * build dates and documents relative to one fixed day and flatten a trigger list into strings, so
 * a single comparison covers content, count and order. The first tests cover the building blocks,
 * which are expiry levels, repeat dates and titles. The others run the whole builder over one kind
 * of input at a time and finally over a mix.
 */
#include "ReminderTriggers.h"

#include <gtest/gtest.h>

namespace {

// Pass only real calendar dates: the result of Day::make is dereferenced without a check.
Day triggerDay(qint64 y, int m, int d)
{
    return *Day::make(y, m, d);
}

const QString zh = QStringLiteral("zh");
// Every relative date and literal key below is worked out from this day, so changing it means
// recomputing the expected strings.
const Day today = triggerDay(2025, 3, 10);

// Joins key and delivery date, as in "rem:2:2025-05-09@2025-05-09", because the key alone does not
// show on which day a catch-up is delivered.
QStringList keys(const QList<Trigger> &triggers)
{
    QStringList out;
    for (const Trigger &t : triggers)
        out << t.dedupeKey + u'@' + t.date.description();
    return out;
}

// A negative daysLeft gives a document that has already expired: -1 puts the expiry on 2025-03-09.
// The id goes into the name, which is why the titles expected below read 证件1, 证件4 and 证件5.
DocInfo documentInfo(qint64 id, const QString &type, qint64 daysLeft)
{
    return DocInfo{.id = id, .type = type, .name = QStringLiteral("证件%1").arg(id), .expiry = today.adding(daysLeft)};
}

} // namespace

TEST(ReminderTriggers, DocumentLevels)
{
    struct Case
    {
        const char *type;
        qint64 days;
        DocLevel level;
    };
    // Rows pair the last day of a level with its neighbour, since the limits are inclusive and
    // depend on the type: a passport is soon from 180 days, a driving licence only from 30. The
    // expiry day itself is still urgent; expired starts at -1.
    const Case cases[] = {
        {"passport", 180, DocLevel::soon},       {"passport", 181, DocLevel::ok},
        {"passport", 30, DocLevel::urgent},      {"passport", 31, DocLevel::soon},
        {"drivers_license", 30, DocLevel::soon}, {"drivers_license", 31, DocLevel::ok},
        {"drivers_license", 7, DocLevel::urgent}, {"drivers_license", 8, DocLevel::soon},
        {"id_card", 0, DocLevel::urgent},        {"id_card", -1, DocLevel::expired},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.days));
        const auto level = docLevel(today, QString::fromLatin1(c.type), today.adding(c.days));
        // Fatal on purpose, as the next lines dereference the optional.
        ASSERT_TRUE(level);
        EXPECT_EQ(level->first, c.level);
        EXPECT_EQ(level->second, c.days);
    }
    // A document without an expiry has no level at all, which is different from ok.
    EXPECT_FALSE(docLevel(today, u"passport"_qs, std::nullopt));
    EXPECT_EQ(expiryCountdownText(3, zh), u"还有 3 天");
    EXPECT_EQ(expiryCountdownText(0, zh), u"今天到期");
    EXPECT_EQ(expiryCountdownText(-1, zh), u"已过期 1 天");
}

TEST(ReminderTriggers, NextOccurrence)
{
    struct Case
    {
        Day today;
        Day date;
        Repeat rule;
        std::optional<Day> next;
    };
    // A day missing from the target month moves back to that month's end, but is always counted
    // from the original date: 31 January gives 30 April, yet still 31 March. An occurrence on
    // today itself counts as next. The last row lies 2401 months after its start, so a search that
    // stops after fewer steps would fail it.
    const Case cases[] = {
        {triggerDay(2025, 3, 15), triggerDay(2025, 1, 31), Repeat::Monthly, triggerDay(2025, 3, 31)},
        {triggerDay(2025, 3, 1), triggerDay(2025, 1, 31), Repeat::Monthly, triggerDay(2025, 3, 31)},
        {triggerDay(2025, 4, 1), triggerDay(2025, 1, 31), Repeat::Monthly, triggerDay(2025, 4, 30)},
        {triggerDay(2024, 2, 2), triggerDay(2024, 1, 31), Repeat::Monthly, triggerDay(2024, 2, 29)},
        {triggerDay(2025, 3, 1), triggerDay(2024, 2, 29), Repeat::Yearly, triggerDay(2026, 2, 28)},
        {triggerDay(2025, 3, 10), triggerDay(2025, 3, 10), Repeat::None, triggerDay(2025, 3, 10)},
        {triggerDay(2025, 3, 10), triggerDay(2025, 3, 10), Repeat::Monthly, triggerDay(2025, 3, 10)},
        {triggerDay(2025, 3, 10), triggerDay(2025, 3, 9), Repeat::None, std::nullopt},
        {triggerDay(2125, 3, 10), triggerDay(1925, 3, 9), Repeat::Monthly, triggerDay(2125, 4, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.description().toStdString() + " from " + c.today.description().toStdString());
        EXPECT_EQ(nextOccurrence(c.today, c.date, c.rule), c.next);
    }
    EXPECT_EQ(repeatFromRaw(u"MONTHLY"_qs), Repeat::Monthly);
    // Raw values are case-sensitive, and an unknown one gives an empty result, not a default rule.
    EXPECT_FALSE(repeatFromRaw(u"monthly"_qs));
    EXPECT_EQ(repeatRaw(Repeat::Yearly), u"YEARLY");
}

TEST(ReminderTriggers, DocumentStagesAndCatchUps)
{
    struct Case
    {
        const char *name;
        DocInfo doc;
        QStringList expected;
    };
    // A stage whose day has passed is delivered today under its own number. With 100 days left the
    // 180 stage is overdue and comes on 10 March, while the 90 stage waits for 20 March. Keys
    // carry the expiry date and the stage, not the delivery date.
    const Case cases[] = {
        {"passport with 100 days: catch-up of 180 and the 90 stage",
         documentInfo(1, u"passport"_qs, 100),
         {u"doc:1:2025-06-18:180@2025-03-10"_qs, u"doc:1:2025-06-18:90@2025-03-20"_qs}},
        {"licence with 5 days: catch-up of 7, then 1 and 0",
         documentInfo(2, u"drivers_license"_qs, 5),
         {u"doc:2:2025-03-15:7@2025-03-10"_qs, u"doc:2:2025-03-15:1@2025-03-14"_qs,
          u"doc:2:2025-03-15:0@2025-03-15"_qs}},
        {"days left equal to a stage: no catch-up",
         documentInfo(3, u"drivers_license"_qs, 7),
         {u"doc:3:2025-03-17:7@2025-03-10"_qs, u"doc:3:2025-03-17:1@2025-03-16"_qs,
          u"doc:3:2025-03-17:0@2025-03-17"_qs}},
        {"expiring today", documentInfo(4, u"id_card"_qs, 0), {u"doc:4:2025-03-10:0@2025-03-10"_qs}},
        {"expired yesterday", documentInfo(5, u"id_card"_qs, -1), {u"doc:5:expired:2025-03-09@2025-03-10"_qs}},
        {"no expiry", DocInfo{.id = 6, .type = u"id_card"_qs, .name = u"身份证"_qs}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys(buildTriggers(today, {c.doc}, {}, {}, 60, zh)), c.expected);
    }

    const auto passport = buildTriggers(today, {documentInfo(1, u"passport"_qs, 100)}, {}, {}, 60, zh);
    // The text counts the days really left, 100, and not the 180 of the stage being caught up.
    EXPECT_EQ(passport.at(0).title, u"证件1还有 100 天到期");
    EXPECT_EQ(passport.at(0).body, u"出境通常要求剩余 6 个月以上有效期，建议现在预约换发。");
    const auto today0 = buildTriggers(today, {documentInfo(4, u"id_card"_qs, 0)}, {}, {}, 60, zh);
    EXPECT_EQ(today0.at(0).title, u"证件4今天到期");
    EXPECT_EQ(today0.at(0).body, u"到期日 2025-03-10，点我看看怎么续办。");
    const auto expired = buildTriggers(today, {documentInfo(5, u"id_card"_qs, -1)}, {}, {}, 60, zh);
    EXPECT_EQ(expired.at(0).title, u"证件5已过期");
    EXPECT_EQ(expired.at(0).body, u"已过期 1 天，建议尽快办理换领。");
}

TEST(ReminderTriggers, DocumentTitleNamesTheOwner)
{
    DocInfo doc{.id = 1, .type = u"passport"_qs, .name = u"护照"_qs, .expiry = today};
    EXPECT_EQ(triggerDocTitle(zh, doc), u"护照");
    doc.ownerName = u"张丽"_qs;
    doc.ownerRelation = u"妈妈"_qs;
    // The relation wins over the owner's name when both are set.
    EXPECT_EQ(triggerDocTitle(zh, doc), u"妈妈的护照");
    doc.name = u"妈妈的护照"_qs;
    EXPECT_EQ(triggerDocTitle(zh, doc), u"妈妈的护照");
    doc.name = u"张丽护照"_qs;
    // No prefix is added when the name already contains the owner's name, even though the relation
    // would otherwise be used.
    EXPECT_EQ(triggerDocTitle(zh, doc), u"张丽护照");
    // Names are shown as typed, even one that looks like a placeholder.
    doc.name = u"护照"_qs;
    doc.ownerName = u"A%@"_qs;
    // With no relation left, the title falls back to the owner's name.
    doc.ownerRelation.reset();
    EXPECT_EQ(triggerDocTitle(zh, doc), u"A%@的护照");
}

TEST(ReminderTriggers, Birthdays)
{
    const PersonInfo other{7, u"小王"_qs, 3, 13, 1990};
    const auto soon = buildTriggers(today, {}, {other}, {}, 60, zh);
    // Three days ahead, the 7 stage is caught up today, and its title says 3 days.
    EXPECT_EQ(keys(soon), (QStringList{u"bday:7:2025-03-13:7@2025-03-10"_qs, u"bday:7:2025-03-13:1@2025-03-12"_qs,
                                       u"bday:7:2025-03-13:0@2025-03-13"_qs}));
    EXPECT_EQ(soon.at(0).title, u"小王的生日还有 3 天");
    EXPECT_EQ(soon.at(1).title, u"明天是小王的生日");
    EXPECT_EQ(soon.at(2).title, u"今天是小王的生日");
    EXPECT_EQ(soon.at(2).body, u"35 岁生日。要我帮你想想祝福语或礼物吗？");

    PersonInfo self{-1, u"我"_qs, 3, 10, std::nullopt, false, true};
    const auto own = buildTriggers(today, {}, {self}, {}, 60, zh);
    ASSERT_EQ(own.size(), 1);
    // The user's own birthday is keyed by "self" instead of the id, -1 here.
    EXPECT_EQ(own.at(0).dedupeKey, u"bday:self:2025-03-10:0");
    EXPECT_EQ(own.at(0).title, u"今天是我的生日");
    EXPECT_EQ(own.at(0).body, u"生日快乐！要我帮你安排一下这一天吗？");

    const PersonInfo inAWeek{.id = 8, .name = u"阿明"_qs, .month = 3, .day = 17};
    EXPECT_EQ(keys(buildTriggers(today, {}, {inAWeek}, {}, 60, zh)).first(), u"bday:8:2025-03-17:7@2025-03-10");
    // Exactly seven days ahead the 7 stage is simply due, so there is no extra catch-up: the
    // triggers fall on 10, 16 and 17 March.
    EXPECT_EQ(buildTriggers(today, {}, {inAWeek}, {}, 60, zh).size(), 3);

    // Lunar: 二月十五 of lunar 2025 is 2025-03-14; the age counts lunar years.
    const PersonInfo lunar{9, u"奶奶"_qs, 2, 15, 1945, true};
    const auto lunarTriggers = buildTriggers(today, {}, {lunar}, {}, 60, zh);
    ASSERT_FALSE(lunarTriggers.isEmpty());
    // The last trigger is the birthday itself, after the earlier stages.
    EXPECT_EQ(lunarTriggers.last().dedupeKey, u"bday:9:2025-03-14:0");
    EXPECT_TRUE(lunarTriggers.last().body.startsWith(u"80 岁生日。"));

    // 二月三十: lunar 2025's second month has 29 days, so the day is 2025-03-28, its 廿九, and
    // the reminder says why.
    const PersonInfo thirtieth{12, u"阿公"_qs, 2, 30, 1950, true};
    // Built on the birthday itself, so that only the 0 stage remains.
    const auto shortMonth = buildTriggers(Day{2025, 3, 28}, {}, {thirtieth}, {}, 60, zh);
    ASSERT_EQ(shortMonth.size(), 1);
    EXPECT_EQ(shortMonth.first().dedupeKey, u"bday:12:2025-03-28:0");
    EXPECT_EQ(shortMonth.first().body, u"75 岁生日。二月只有 29 天，这次的生日在廿九。要我帮你想想祝福语或礼物吗？");
    EXPECT_EQ(buildTriggers(Day{2025, 3, 28}, {}, {thirtieth}, {}, 60, u"en"_qs).first().body,
              u"75 years old. Lunar month 2 has 29 days this time, so the birthday falls on the 29th. "
              "Shall I help you think of a message or a gift?");
    // Where the month has 30 days the birthday is on its 30th and the text is the usual one.
    const auto fullMonth = buildTriggers(Day{2024, 2, 9}, {}, {PersonInfo{13, u"阿婆"_qs, 12, 30, std::nullopt, true}}, {}, 60, zh);
    // The person has no birth year, so the body also lacks the age sentence.
    ASSERT_EQ(fullMonth.size(), 1);
    EXPECT_EQ(fullMonth.first().body, u"要我帮你想想祝福语或礼物吗？");

    // A birth year after the birthday shows no age; an impossible day gives nothing.
    const PersonInfo unborn{10, u"宝宝"_qs, 3, 11, 2030};
    EXPECT_EQ(buildTriggers(today, {}, {unborn}, {}, 60, zh).first().body, u"要我帮你想想祝福语或礼物吗？");
    // A solar 30 February is dropped, unlike the lunar 30th above, which moves to the 29th.
    EXPECT_TRUE(buildTriggers(today, {}, {PersonInfo{.id = 11, .name = u"x"_qs, .month = 2, .day = 30}}, {}, 60, zh).isEmpty());
}

TEST(ReminderTriggers, RemindersHorizonAndOrder)
{
    // The horizon is inclusive: day 60, 9 May, is kept and day 61 is dropped.
    const ReminderInfo far{1, u"远"_qs, today.adding(61), Repeat::None};
    const ReminderInfo edge{2, u"边"_qs, today.adding(60), Repeat::None};
    EXPECT_EQ(keys(buildTriggers(today, {}, {}, {far, edge}, 60, zh)), QStringList{u"rem:2:2025-05-09@2025-05-09"_qs});

    const ReminderInfo same{3, u"同一天"_qs, triggerDay(2025, 3, 12), Repeat::None};
    const PersonInfo person{.id = 4, .name = u"小李"_qs, .month = 3, .day = 12};
    // Triggers are ordered by date, and on the same day a birthday comes before a reminder. Both
    // fall on 12 March here, so they are the last two entries, behind the birthday's earlier
    // stages.
    const auto mixed = buildTriggers(today, {}, {person}, {same}, 60, zh);
    const Trigger &reminder = mixed.last();
    EXPECT_EQ(reminder.kind, u"reminder");
    EXPECT_EQ(reminder.body, u"提醒事项");
    EXPECT_EQ(mixed.at(mixed.size() - 2).kind, u"birthday");
    EXPECT_EQ(mixed.at(mixed.size() - 2).date, reminder.date);
}
