/*
 * Runs the mood screen's model against the fixture's store and clock, and loads its QML once to
 * look for warnings. Tests that need existing entries insert them with mood() and save the store
 * before building the model, which then reads them back as a trend, a summary and a paged diary.
 * The save test goes the other way, from the model's fields into the store. Messages meant for the
 * chat collect in the fixture's asked list, and toasts in toasts.shown, so a test that checks them
 * repeatedly clears them in between.
 */
#include "RecordFixture.h"

#include "MoodRecord.h"
#include "MoodScreenModel.h"

#include <gtest/gtest.h>

namespace {

class MoodTest : public RecordTest
{
protected:
    Day today() const { return Day::fromLocal(clock); }
    // Only inserts: the caller still has to save the store. Entries differ in day but share the
    // clock's current time, so entries of one day tie on time.
    void mood(qint64 id, int score, int daysAgo, const QString &note = QString())
    {
        insert(std::make_shared<MoodRecord>(id, score, note, today().adding(-daysAgo), clock));
    }
};

TEST_F(MoodTest, TrendAveragesEachDayOfTheWindow)
{
    mood(1, 2, 0);
    mood(2, 5, 0);
    mood(3, 4, 13);
    mood(4, 1, 14); // just outside the 14-day window
    ASSERT_TRUE(store->save());
    MoodScreenModel model(environment());
    ASSERT_EQ(model.series().size(), 14);
    // The series runs from oldest to today, so last() holds today's (2 + 5) / 2 = 3.5 and first()
    // the entry 13 days back.
    EXPECT_DOUBLE_EQ(model.series().last().toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(model.series().first().toDouble(), 4.0);
    // A day without entries is null, not 0, which would draw as a score and pull the average down.
    EXPECT_TRUE(model.series().at(5).isNull());
    // The average is taken over days, not entries: (3.5 + 4) / 2 = 3.75, shown as 3.8. Over the
    // three entries it would be 3.7.
    EXPECT_EQ(model.summary(), QStringLiteral("记录 2 天 · 平均 3.8 / 5"));

    model.setRange(30);
    ASSERT_EQ(model.series().size(), 30);
    // The entry 14 days back now counts: (3.5 + 4 + 1) / 3 = 2.83.
    EXPECT_EQ(model.summary(), QStringLiteral("记录 3 天 · 平均 2.8 / 5"));
    model.setRange(7);
    EXPECT_EQ(model.summary(), QStringLiteral("记录 1 天 · 平均 3.5 / 5"));
}

TEST_F(MoodTest, EmptyStoreAndTheDiaryLimit)
{
    {
        MoodScreenModel empty(environment());
        EXPECT_EQ(empty.summary(), QStringLiteral("还没有记录"));
        EXPECT_TRUE(empty.diary().isEmpty());
        EXPECT_EQ(empty.scoreCaption(), QStringLiteral("1 很低落 · 5 很好"));
    }
    for (int i = 1; i <= 61; ++i)
        mood(i, 3, 0, i == 61 ? QString() : QStringLiteral("第%1条").arg(i));
    ASSERT_TRUE(store->save());
    MoodScreenModel model(environment());
    // A page at first, more as the view asks, never past the limit.
    ASSERT_EQ(model.diary().size(), MoodScreenModel::diaryPage);
    QList<qsizetype> pages;
    // The cap on pages ends the loop even if hasMore() stays true.
    while (model.hasMore() && pages.size() < 10) {
        model.showMore();
        pages << model.diary().size();
    }
    EXPECT_EQ(pages, (QList<qsizetype>{24, 36, 48, 60}));
    ASSERT_EQ(model.diary().size(), MoodScreenModel::diaryLimit);
    // Of 61 entries the limit keeps 60. All share one day and time, so the higher id counts as
    // newer and id 1 drops out.
    EXPECT_EQ(model.diary().last().toMap().value("id").toLongLong(), 2);
    const QVariantMap newest = model.diary().first().toMap();
    EXPECT_EQ(newest.value("id").toLongLong(), 61);
    // No note: the mood label is the title.
    EXPECT_EQ(newest.value("title").toString(), QStringLiteral("一般"));
    EXPECT_EQ(newest.value("trailing").toString(), QStringLiteral("3 · 一般"));
    EXPECT_EQ(newest.value("subtitle").toString(), QStringLiteral("3月10日"));
}

TEST_F(MoodTest, SavingDatesTheEntryWhenSavedAndTalksAboutLowMoods)
{
    MoodScreenModel model(environment());
    // No score is chosen yet, so nothing is written.
    model.save();
    EXPECT_EQ(store->context().count<MoodRecord>(), 0);

    const struct
    {
        int score;
        bool handsOver;
    } cases[] = {{1, true}, {2, true}, {3, false}, {5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.score);
        asked.clear();
        toasts.shown.clear();
        model.setScore(c.score);
        model.setNote(QStringLiteral("加班"));
        model.save();
        EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("记下了")});
        EXPECT_EQ(asked.size(), c.handsOver ? 1 : 0);
        // A score of 0 means none chosen: saving resets the form for the next entry.
        EXPECT_EQ(model.score(), 0);
        EXPECT_TRUE(model.note().isEmpty());
    }
    EXPECT_EQ(store->context().count<MoodRecord>(), 4);
    model.setScore(1);
    model.setNote(QStringLiteral("加班"));
    asked.clear();
    // The window stayed open past midnight: the entry belongs to the new day.
    clock = clock.addDays(1);
    model.save();
    EXPECT_EQ(asked, QStringList{QStringLiteral("我今天心情很低落。加班 想和你聊聊。")});
    const auto latest = store->fetch<MoodRecord>(
        FetchDescriptor{std::nullopt, {MoodRecord::q(MoodRecord::f_id).descending()}, 1, 0});
    ASSERT_EQ(latest.size(), 1);
    // A date taken when the model was built would still be yesterday's here.
    EXPECT_EQ(latest.first()->date(), Day::fromLocal(clock).dayNumber());
    EXPECT_FALSE(latest.first()->uid().isEmpty());
}

TEST_F(MoodTest, ChatActionsAndDeleting)
{
    mood(1, 4, 0, QStringLiteral("晴天"));
    ASSERT_TRUE(store->save());
    MoodScreenModel model(environment());
    model.setNote(QStringLiteral("有点累"));
    model.talk();
    model.askForReading();
    // The reading request names 30 days although the model is still on its initial 14-day range.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("我想聊聊最近的心情。有点累"),
                                  QStringLiteral("看看我最近 30 天的心情记录，帮我找找情绪起伏和生活事件的关系，给我一些温和的建议。")}));
    // Talking leaves the note in place, unlike saving, so it can still be recorded.
    EXPECT_EQ(model.note(), QStringLiteral("有点累"));
    EXPECT_TRUE(navigator->chatPresented());

    model.select(1);
    EXPECT_TRUE(model.confirming());
    EXPECT_EQ(model.selectedTitle(), QStringLiteral("晴天"));
    model.deleteSelected();
    EXPECT_FALSE(model.confirming());
    // The same model shows the deletion at once, without being rebuilt.
    EXPECT_TRUE(model.diary().isEmpty());
    EXPECT_EQ(model.summary(), QStringLiteral("还没有记录"));
}

TEST_F(MoodTest, ScreenLoadsWithoutWarnings)
{
    mood(1, 4, 0, QStringLiteral("晴天"));
    mood(2, 2, 3);
    ASSERT_TRUE(store->save());
    // Created before the model and checked after the scene's block ends, so warnings from
    // construction and teardown count too.
    WarningCollector warnings;
    MoodScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("MoodScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("mood-row-1")));
        model.select(1);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("confirm-delete")));
        model.cancelDelete();
        model.setRange(30);
        scene->settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
