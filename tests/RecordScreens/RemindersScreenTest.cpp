/*
 * Tests the reminders model over the in-memory store: the wording of its rows, their order across
 * pages, the form that adds a reminder, and the page itself. Most tests insert reminders directly
 * and save before they make the model. The adding test goes through the form instead and never
 * saves by itself. All days are counted from the fixture's clock, so results don't depend on the
 * day of the run.
 */
#include "RecordFixture.h"

#include "DayValue.h"
#include "Reminder.h"
#include "RemindersScreenModel.h"

#include <gtest/gtest.h>

namespace {

class RemindersTest : public RecordTest
{
protected:
    Day today() const { return Day::fromLocal(clock); }
    // time is in minutes after midnight, so 485 is 8 × 60 + 5, or 08:05; without a value the
    // reminder has a day only.
    void reminder(qint64 id, const QString &title, const Day &day, const QString &rule, std::optional<int> time,
                  const QString &note = QString(), bool done = false)
    {
        insert(std::make_shared<Reminder>(id, title, note, day.dayNumber(), rule, done, time, clock));
    }
    QStringList subtitles(const RemindersScreenModel &model) const
    {
        QStringList out;
        for (const auto &row : model.rows())
            out << row.toMap().value("subtitle").toString();
        return out;
    }
};

// Rows are ordered by the stored day, not by the day they show. The monthly one of 5 February
// shows 5 April, since 5 March has passed, and still comes before the one of 9 March.
TEST_F(RemindersTest, RowsShowTheNextDueDayAndRule)
{
    // The screen's clock is 2025-03-10.
    reminder(1, QStringLiteral("昨天的"), today().adding(-1), QStringLiteral("NONE"), std::nullopt);
    reminder(2, QStringLiteral("信用卡"), *Day::make(2025, 2, 5), QStringLiteral("MONTHLY"), 485);
    // The rule is in lower case and gets no label in the expected text; the note, a single blank,
    // is kept after the separator.
    reminder(3, QStringLiteral("奇怪的规则"), today().adding(3), QStringLiteral("weekly"), std::nullopt, QStringLiteral(" "));
    reminder(4, QStringLiteral("做完了"), today(), QStringLiteral("NONE"), std::nullopt, QString(), true);
    reminder(5, QStringLiteral("生日"), *Day::make(2020, 3, 1), QStringLiteral("YEARLY"), std::nullopt);
    ASSERT_TRUE(store->save());
    RemindersScreenModel model(environment());
    EXPECT_EQ(subtitles(model), (QStringList{
                                    QStringLiteral("3月1日 · 每年"),
                                    QStringLiteral("4月5日 08:05 · 每月"),
                                    QStringLiteral("3月9日 · 已过"),
                                    QStringLiteral("3月13日 ·  "),
                                }));
}

// Page after page: the open reminders by date, the number among those of one date, written
// in no order of either, the done ones never.
TEST_F(RemindersTest, PagesFollowTheDateThenTheNumberAndLeaveTheDoneOut)
{
    QList<std::pair<qint64, qint64>> open;
    for (qint64 i = 0; i < 70; ++i) {
        // 71 is prime, so the 70 steps give 70 different ids between 1 and 71, starting 1, 38, 4.
        // The day moves by -2 to 2: id 1 gives 13 % 5 - 2 = 1, tomorrow. Every fourth id is done,
        // which leaves 53 open.
        const qint64 id = (i * 37) % 71 + 1;
        const Day day = today().adding(int(id * 13 % 5) - 2);
        const bool done = id % 4 == 0;
        reminder(id, QStringLiteral("提醒%1").arg(id), day, QStringLiteral("NONE"), std::nullopt, QString(), done);
        if (!done)
            open.append({day.dayNumber(), id});
    }
    ASSERT_TRUE(store->save());
    // Pairs compare by day first and by id within one day, the very order the pages must follow.
    std::sort(open.begin(), open.end());
    QList<qint64> expected;
    for (const auto &[day, id] : std::as_const(open))
        expected << id;

    RemindersScreenModel model(environment());
    for (int page = 1;; ++page) {
        QList<qint64> ids;
        for (const auto &row : model.rows())
            ids << row.toMap().value("id").toLongLong();
        // showMore() adds to the rows already shown, so each page is checked from the first row
        // on.
        ASSERT_EQ(ids, expected.mid(0, ids.size())) << "page " << page;
        if (!model.hasMore()) {
            // A list that ended too early would still match as a beginning, so the last page is
            // also checked for its length.
            EXPECT_EQ(ids.size(), expected.size());
            break;
        }
        model.showMore();
    }
}

TEST_F(RemindersTest, AddingStoresTheFormAndKeepsDateAndRule)
{
    RemindersScreenModel model(environment());
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_EQ(DayValue::from(model.date()).value_or(Day{}).day, 11); // tomorrow
    model.setAdding(true);
    EXPECT_EQ(model.explanation(), QStringLiteral("到日子会在上午 9 点提醒你。"));
    EXPECT_FALSE(model.canSave());
    model.setTitle(QStringLiteral("  "));
    model.setRule(QStringLiteral("MONTHLY"));
    model.setTime(485);
    EXPECT_EQ(model.explanation(), QStringLiteral("会在 08:05 准时提醒你。"));
    model.setNote(QStringLiteral("别忘了"));
    // Adding closes the form and clears title, note and time, but leaves rule and date as they
    // were for the next entry.
    model.add();
    EXPECT_FALSE(model.adding());
    EXPECT_TRUE(model.title().isEmpty());
    EXPECT_TRUE(model.note().isEmpty());
    EXPECT_FALSE(model.time().isValid());
    EXPECT_EQ(model.rule(), QStringLiteral("MONTHLY"));
    EXPECT_EQ(DayValue::from(model.date()).value_or(Day{}).day, 11);

    // The list was empty before, so its first row is the reminder just added.
    const auto stored = store->reminder(model.rows().first().toMap().value("id").toLongLong());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title(), QStringLiteral("  "));
    EXPECT_EQ(stored->repeatRule(), QStringLiteral("MONTHLY"));
    EXPECT_EQ(stored->time(), 485);
    EXPECT_EQ(stored->day(), today().adding(1));

    // Completing ends the reminder as a whole: despite its monthly rule it is marked done and
    // leaves the list at once.
    model.complete(stored->id());
    EXPECT_TRUE(stored->done());
    EXPECT_TRUE(model.rows().isEmpty());
}

TEST_F(RemindersTest, ScreenAndSheetLoadWithoutWarnings)
{
    reminder(1, QStringLiteral("交房租"), today().adding(1), QStringLiteral("MONTHLY"), 540, QStringLiteral("转账"));
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    RemindersScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("RemindersScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("reminder-row-1")));
        model.setAdding(true);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("reminder-save")));
        // The form starts without a time, although the stored reminder has one at 540, that is
        // 09:00.
        EXPECT_FALSE(model.time().isValid());
        model.setAdding(false);
        scene->settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
