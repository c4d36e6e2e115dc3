/*
 * Checks the list of memories and the editor that adds, changes and forgets them, against a real
 * store in a SettingsRig. Writes reach the store through addMemory, through an editor model or
 * through the QML sheet, and the list model is then read without being told to refresh. Order is
 * by update time, newest first, so the tests backdate records to make the expected order certain.
 * The later tests load the QML screen offscreen, where scrolling and taps drive the same models.
 */
#include "AppLanguage.h"
#include "Eventually.h"
#include "Memory.h"
#include "MemoriesScreenModel.h"
#include "MemoryEditorModel.h"
#include "QmlTestHelpers.h"
#include "RecordNumbers.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class MemoriesTest : public OndravaTest
{
};

// Stores one memory of importance 3 whose creation and update times are both minutesAgo in the
// past, and saves at once so that a live list sees it. The record is returned so a test can
// compare its fields later.
std::shared_ptr<Memory> addMemory(SettingsRig &rig, qint64 id, const QString &content, const QString &category,
                                   const QString &source, int minutesAgo)
{
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    auto memory = std::make_shared<Memory>(id, content, category, 3, source, at, at);
    rig.store->context().insert(memory);
    rig.store->save();
    return memory;
}

QStringList titles(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value("title").toString();
    return out;
}

TEST_F(MemoriesTest, ListFollowsTheStoreNewestFirstAndFilters)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    MemoriesScreenModel screen(rig.environment());
    EXPECT_TRUE(screen.rows().isEmpty());
    EXPECT_FALSE(screen.hasMemories());
    EXPECT_EQ(screen.filters().size(), 8);

    // The ages do not follow the numbers: 30, 10 and 20 minutes for 1, 2 and 3. The expected order
    // 2, 3, 1 therefore can come from neither the ids nor the order of insertion.
    addMemory(rig, 1, "喜欢喝茶", "preference", "chat", 30);
    addMemory(rig, 2, "青霉素过敏", "health", "manual", 10);
    addMemory(rig, 3, "奇怪的分类", "weird", "chat", 20);
    EXPECT_EQ(titles(screen.rows()), (QStringList{"青霉素过敏", "奇怪的分类", "喜欢喝茶"}));
    EXPECT_EQ(screen.rows().first().toMap().value("subtitle").toString(), "健康 · 重要度 3 · 手动添加");
    EXPECT_EQ(screen.rows()[1].toMap().value("subtitle").toString(), "weird · 重要度 3")
        << "an unknown key is shown as it is, and only manual entries say so";

    // A category the app does not know can still be filtered by its raw key.
    screen.setFilter(QStringLiteral("weird"));
    EXPECT_EQ(titles(screen.rows()), QStringList{"奇怪的分类"});
    screen.setFilter(QStringLiteral("goal"));
    EXPECT_TRUE(screen.rows().isEmpty());
    EXPECT_TRUE(screen.hasMemories()) << "the clear button stays while others exist";

    // Clearing forgets the ones the filter hides too.
    screen.clearAll();
    EXPECT_EQ(rig.store->context().count<Memory>(), 0);
    // The filter is lifted so that an empty list now speaks for the whole store and not for one
    // category.
    screen.setFilter(QString());
    EXPECT_TRUE(screen.rows().isEmpty());
}

// Thousands of memories: a page at a time, the category filtered in the query. The screen makes
// the rows of its first page only and grows as it is scrolled near their end; a window taller
// than a page asks for pages until it is filled.
TEST_F(MemoriesTest, AManyYearsListIsReadAPageAtATimeAndGrowsAsItScrolls)
{
    SettingsRig rig;
    // Two full pages and a short third one, so that two calls of showMore() reach the end and the
    // last page is not full.
    const int count = 2 * MemoriesScreenModel::rowsPerPage + 10;
    // Record i lies i seconds back, so memory 1 is the newest and the highest number the oldest,
    // the reverse of the usual id order.
    for (int i = 1; i <= count; ++i) {
        const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-i);
        rig.store->context().insert(std::make_shared<Memory>(i, QStringLiteral("记忆 %1").arg(i),
                                                             i % 5 == 0 ? "health" : "preference", 3, "chat", at, at));
    }
    rig.store->save();
    MemoriesScreenModel screen(rig.environment());
    ASSERT_EQ(screen.rows().size(), MemoriesScreenModel::rowsPerPage);
    EXPECT_EQ(titles(screen.rows()).first(), QStringLiteral("记忆 1"));
    EXPECT_TRUE(screen.hasMore());
    screen.showMore();
    screen.showMore();
    EXPECT_EQ(screen.rows().size(), count);
    EXPECT_FALSE(screen.hasMore());
    // Every fifth record is a health one, and the first of them is 5. Were a page 100 rows, count
    // would be 210 and 42 would match, which fits on one page and leaves nothing more to load.
    screen.setFilter(QStringLiteral("health"));
    EXPECT_EQ(screen.rows().size(), count / 5);
    EXPECT_EQ(titles(screen.rows()).first(), QStringLiteral("记忆 5"));
    EXPECT_FALSE(screen.hasMore());

    WarningCollector warnings;
    {
        MemoriesScreenModel shown(rig.environment());
        SettingsView view(QStringLiteral("MemoriesScreen {}"), {{"model", QVariant::fromValue<QObject *>(&shown)}},
                          QSize(700, 900));
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        // Gives the view time to ask for a page it should not want; checking at once could pass
        // before any such request was made.
        QTest::qWait(50);
        EXPECT_EQ(shown.rows().size(), MemoriesScreenModel::rowsPerPage) << "a window shorter than a page asks for none";
        EXPECT_FALSE(view.find(QStringLiteral("memory-%1").arg(MemoriesScreenModel::rowsPerPage + 1)));
        QObject *flick = view.find(QStringLiteral("memories"));
        ASSERT_TRUE(flick);
        while (shown.hasMore()) {
            const qsizetype before = shown.rows().size();
            // Goes to the top first so that the next write is a real change of contentY, because a
            // property set to the value it already has sends no change signal. The end position is
            // the content height less the visible height, and it is worked out anew as each page
            // makes the list longer.
            flick->setProperty("contentY", 0);
            flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->property("height").toReal());
            // On failure this leaves the test, so the loop cannot run on when a scroll brings no
            // new rows.
            ASSERT_EVENTUALLY(shown.rows().size() > before);
        }
        EXPECT_EQ(shown.rows().size(), count);
        ASSERT_EVENTUALLY(view.find(QStringLiteral("memory-%1").arg(count)));
    }
    {
        MemoriesScreenModel tall(rig.environment());
        SettingsView view(QStringLiteral("MemoriesScreen {}"), {{"model", QVariant::fromValue<QObject *>(&tall)}},
                          QSize(700, 2600));
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        ASSERT_EVENTUALLY(tall.rows().size() > MemoriesScreenModel::rowsPerPage);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(MemoriesTest, EditorAddsEditsAndForgets)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    MemoriesScreenModel screen(rig.environment());

    // A new memory: fact, importance 3, manual, the next number; empty text cannot be saved.
    const qint64 before = nextRecordNumber<Memory>();
    {
        // Number 0 stands for a memory that does not exist yet; any other number opens the stored
        // one.
        MemoryEditorModel editor(rig.environment(), 0);
        EXPECT_FALSE(editor.editing());
        EXPECT_EQ(editor.title(), "添加记忆");
        EXPECT_FALSE(editor.canSave());
        int done = 0;
        QObject::connect(&editor, &MemoryEditorModel::done, [&] { ++done; });
        // With no text the save must do nothing, not even emit done, which would otherwise tell a
        // listener that the editor had finished.
        editor.save();
        EXPECT_EQ(done, 0);
        editor.setContent(QStringLiteral("  "));
        ASSERT_TRUE(editor.canSave()) << "blank text is kept as typed";
        editor.save();
        EXPECT_EQ(done, 1);
    }
    auto stored = rig.store->all<Memory>();
    ASSERT_EQ(stored.size(), 1);
    const auto added = stored.first();
    EXPECT_EQ(added->content(), "  ");
    EXPECT_EQ(added->category(), "fact");
    EXPECT_EQ(added->importance(), 3);
    EXPECT_EQ(added->source(), "manual");
    // Asking for the number above already used one up, so the editor gets the one after it: had
    // before been 7, this memory would be 8.
    EXPECT_EQ(added->id(), before + 1);

    // Editing an assistant's memory keeps its source, uid, number and creation time.
    added->setUpdatedAt(QDateTime::currentDateTimeUtc().addSecs(-3600));
    // Saved with an update time an hour back, so that the time the edit below gives to memory 50
    // is clearly the newer one.
    rig.store->save();
    const auto written = addMemory(rig, 50, "在上海工作", "other2", "chat", 60);
    // The uid and creation time are copied before the edit, so the later comparison does not
    // depend on the record object that may itself be changed.
    const QString uid = written->uid();
    const QDateTime created = written->createdAt();
    {
        MemoryEditorModel editor(rig.environment(), 50);
        EXPECT_TRUE(editor.editing());
        EXPECT_EQ(editor.category(), "other2");
        editor.setContent(QStringLiteral("在杭州工作"));
        editor.setImportance(5);
        editor.save();
    }
    // Fetched again by number, so the checks see what the store holds and not the editor's state.
    const auto edited = rig.store->memory(50);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->content(), "在杭州工作");
    EXPECT_EQ(edited->category(), "other2") << "an unknown category is saved back unchanged";
    EXPECT_EQ(edited->importance(), 5);
    EXPECT_EQ(edited->source(), "chat");
    EXPECT_EQ(edited->uid(), uid);
    EXPECT_EQ(edited->createdAt(), created);
    EXPECT_EQ(screen.rows().first().toMap().value("id").toLongLong(), 50) << "an edit moves it to the top";

    {
        MemoryEditorModel editor(rig.environment(), 50);
        editor.forget();
    }
    EXPECT_FALSE(rig.store->memory(50));
    // Copied before the record is forgotten, since the last check needs the number after its
    // memory is gone.
    const qint64 addedNumber = added->id();
    {
        MemoryEditorModel editor(rig.environment(), addedNumber);
        editor.forget();
    }
    {
        MemoryEditorModel editor(rig.environment(), 0);
        editor.setContent(QStringLiteral("新的"));
        editor.save();
    }
    const auto newest = rig.store->first<Memory>(Memory::q(Memory::f_content) == QStringLiteral("新的"));
    ASSERT_TRUE(newest);
    // Both memories are gone by now, so the number cannot come from the highest one left in the
    // store. Had the first been 8, this one must be 9, and the hand-picked 50 has not moved the
    // sequence either.
    EXPECT_EQ(newest->id(), addedNumber + 1) << "a forgotten number is not given again";
}

TEST_F(MemoriesTest, ScreenAndEditorLoadOffscreen)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    addMemory(rig, 7, "喜欢喝茶", "preference", "chat", 5);
    SettingsScreens screens(rig.environment());
    QObject *model = screens.memories();
    SettingsView view(QStringLiteral("MemoriesScreen {}"), {{"model", QVariant::fromValue(model)}});
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    QObject *row = view.find(QStringLiteral("memory-7"));
    ASSERT_TRUE(row);
    // Emits the row's tap signal, so opening the editor goes through the screen's own handler. The
    // short wait after it lets the sheet be built before it is looked up.
    QMetaObject::invokeMethod(row, "tap");
    QTest::qWait(60);
    QObject *editor = view.findAnywhere(QStringLiteral("memory-editor"));
    ASSERT_TRUE(editor) << "the row opens its editor";
    QObject *forget = view.findAnywhere(QStringLiteral("memory-forget"));
    ASSERT_TRUE(forget);
    EXPECT_TRUE(forget->property("visible").toBool());
    QMetaObject::invokeMethod(forget, "clicked");
    QTest::qWait(60);
    EXPECT_FALSE(rig.store->memory(7));
    EXPECT_FALSE(view.findAnywhere(QStringLiteral("memory-editor"))) << "the sheet closes";

    // Set directly, with the same meaning of 0 as in the editor model: the sheet opens for a new
    // memory.
    view.item->setProperty("editing", 0);
    QTest::qWait(60);
    QObject *newForget = view.findAnywhere(QStringLiteral("memory-forget"));
    // The button exists but is hidden here, so it has to be found first and then asked for its
    // visibility.
    ASSERT_TRUE(newForget);
    EXPECT_FALSE(newForget->property("visible").toBool()) << "a new memory has nothing to forget";
    // Zero already means a new memory, so it cannot also mean closed; -1 is written before the
    // test turns to the confirmation for clearing.
    view.item->setProperty("editing", -1);
    view.item->setProperty("confirmClear", true);
    QTest::qWait(60);
    EXPECT_TRUE(view.findAnywhere(QStringLiteral("memories-clear-confirmed")));
    view.bothSchemes();
    // Checked last so that warnings from the sheet, the confirmation and both schemes are all
    // counted.
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
