#include "RecordFixture.h"

#include "Eventually.h"
#include "NoteEditScreenModel.h"
#include "NotesScreenModel.h"
#include "Note.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NotesTest : public RecordTest
{
protected:
    std::shared_ptr<Note> note(qint64 id, const QString &title, const QString &content, bool pinned, int minutesAgo)
    {
        const QDateTime at = clock.addSecs(-60 * minutesAgo);
        return insert(std::make_shared<Note>(id, title, content, QString(), pinned, at, at));
    }
    static QStringList titles(const NotesScreenModel &model)
    {
        QStringList out;
        for (const auto &row : model.rows())
            out << row.toMap().value(QStringLiteral("title")).toString();
        return out;
    }
    qint64 noteCount() { return store->context().count<Note>(); }
    // The notes screen over `model`, its first frames done.
    std::unique_ptr<OffscreenScene> showNotes(NotesScreenModel &model)
    {
        auto scene = load(QStringLiteral("NotesScreen"), &model, QSize(700, 900));
        if (scene->root)
            scene->settle(10);
        return scene;
    }
};

TEST_F(NotesTest, ListsPinnedFirstThenNewestAndSearchesIgnoringCase)
{
    note(1, QStringLiteral("旧的"), QStringLiteral("abc"), false, 50);
    note(2, QStringLiteral("新的"), QStringLiteral("两 个字"), false, 5);
    note(3, QString(), QStringLiteral("一二三四五六七八九十一二三四五六七八九十多出来的"), true, 90);
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    EXPECT_EQ(titles(model), (QStringList{QStringLiteral("· 一二三四五六七八九十一二三四五六七八九十"), QStringLiteral("新的"),
                                          QStringLiteral("旧的")}));
    const struct
    {
        QString query;
        QStringList titles;
        int changed; // rows shown that take another note
    } cases[] = {
        // The old note's row is kept as it is.
        {QStringLiteral("ABC"), {QStringLiteral("旧的")}, 0},
        {QStringLiteral(" "), {QStringLiteral("新的")}, 1},
        {QStringLiteral("没有"), {}, 0},
    };
    // A note's row in a search's results is its row in the list.
    const QVariantList listed = model.rows();
    model.setQuery(QStringLiteral("abc"));
    EXPECT_EQ(model.rows(), QVariantList{listed.at(2)});
    model.setQuery(QString());
    // Each query's results take the places of the rows shown: nothing is inserted.
    QSignalSpy inserted(model.rowModel(), &QAbstractItemModel::rowsInserted);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        QSignalSpy changed(model.rowModel(), &QAbstractItemModel::dataChanged);
        model.setQuery(c.query);
        EXPECT_EQ(titles(model), c.titles);
        EXPECT_EQ(changed.count(), c.changed);
    }
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.emptyText(), QStringLiteral("没有找到"));
    model.setQuery(QString());
    EXPECT_EQ(model.rows().size(), 3);

    // A save of the notes reloads the list; a save of other records does not need to.
    note(4, QStringLiteral("刚写的"), QString(), false, 0);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(titles(model).value(1), QStringLiteral("刚写的"));
}

// A search reads the notes a slice at a time: what it finds keeps the list's order across the
// slices (pinned first, then newest), not the order of the numbers, and stops at the page.
TEST_F(NotesTest, ASearchKeepsTheListOrderAcrossSlicesAndFillsOnePage)
{
    const int count = 2 * NotesScreenModel::searchSlice + 50;
    for (int i = 1; i <= count; ++i) {
        // Numbers against age: the newest note has the highest number.
        const bool match = i % 7 == 0;
        note(i, QStringLiteral("笔记%1").arg(i), match ? QStringLiteral("去体检") : QStringLiteral("内容"), i == 14, count - i);
    }
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    model.setQuery(QStringLiteral("体检"));
    QStringList expected{QStringLiteral("· 笔记14")};
    for (int i = count - count % 7; expected.size() < NotesScreenModel::firstPageRows; i -= 7) {
        if (i != 14)
            expected << QStringLiteral("笔记%1").arg(i);
    }
    EXPECT_EQ(titles(model), expected);
    EXPECT_TRUE(model.hasMore());
    while (model.hasMore())
        model.showMore();
    EXPECT_EQ(model.rows().size(), count / 7);
    EXPECT_EQ(titles(model).last(), QStringLiteral("笔记7"));
}

// A word only older notes hold, one of them pinned: three characters or more are looked up in
// the text index, fewer read the notes on; both find the same notes once each in the list's order.
TEST_F(NotesTest, ARareWordIsFoundBeyondTheNewestNotes)
{
    const int count = 2 * NotesScreenModel::searchSlice + 50;
    for (int i = 1; i <= count; ++i) {
        const bool match = i == 150 || i == 300 || i == 420 || i == count;
        note(i, QStringLiteral("笔记%1").arg(i), match ? QStringLiteral("护照续签材料") : QStringLiteral("内容"), i == 300, i);
    }
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    const QStringList expected{QStringLiteral("· 笔记300"), QStringLiteral("笔记150"), QStringLiteral("笔记420"), QStringLiteral("笔记%1").arg(count)};
    for (const char *word : {"护照续签", "续签", "照续签材"}) {
        SCOPED_TRACE(word);
        model.setQuery(QString::fromUtf8(word));
        EXPECT_EQ(titles(model), expected);
        EXPECT_FALSE(model.hasMore());
    }
}

// More notes than a slice hold the word, none of them among the newest: past the newest slice
// the index finds them, pinned first, in the list's order.
TEST_F(NotesTest, AWordManyOlderNotesHoldIsFoundPastTheNewestSlice)
{
    const int older = NotesScreenModel::searchSlice + 50;
    const int count = older + NotesScreenModel::searchSlice;
    for (int i = 1; i <= count; ++i) {
        const bool match = i <= older;
        note(i, QStringLiteral("笔记%1").arg(i), match ? QStringLiteral("护照续签材料") : QStringLiteral("内容"), i == 3, count - i);
    }
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    QStringList expected{QStringLiteral("· 笔记3")};
    for (int i = older; expected.size() < NotesScreenModel::firstPageRows; --i)
        expected << QStringLiteral("笔记%1").arg(i);
    for (const char *word : {"护照续签", "续签"}) {
        SCOPED_TRACE(word);
        model.setQuery(QString::fromUtf8(word));
        EXPECT_EQ(titles(model), expected);
        EXPECT_TRUE(model.hasMore());
    }
}

// More pinned notes than a page, older than every other note: the pages go on with the
// older pinned ones before the first of the others, listed and searched, by a short word and
// one the text index finds.
TEST_F(NotesTest, PinnedNotesFillThePagesBeforeTheNewerOthers)
{
    const int pinned = NotesScreenModel::firstPageRows + 5;
    for (int i = 1; i <= pinned + 10; ++i)
        note(i, QStringLiteral("笔记%1").arg(i), QStringLiteral("体检报告内容"), i <= pinned, i <= pinned ? 100 + i : i);
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    QStringList expected;
    for (int i = 1; i <= pinned + 10; ++i)
        expected << (i <= pinned ? QStringLiteral("· 笔记%1") : QStringLiteral("笔记%1")).arg(i);
    EXPECT_EQ(titles(model), expected.mid(0, NotesScreenModel::firstPageRows));
    model.showMore();
    EXPECT_EQ(titles(model), expected);
    for (const char *word : {"内容", "体检报告"}) {
        SCOPED_TRACE(word);
        model.setQuery(QString::fromUtf8(word));
        EXPECT_EQ(titles(model), expected.mid(0, NotesScreenModel::firstPageRows));
        model.showMore();
        EXPECT_EQ(titles(model), expected);
    }
}

TEST_F(NotesTest, EmptyStoreShowsTheHint)
{
    NotesScreenModel model(environment());
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_EQ(model.emptyText(), QStringLiteral("随手记点什么。你也可以在对话里说：帮我记一下…"));
}

TEST_F(NotesTest, ANewNoteIsWrittenOnceAndOnlyWithText)
{
    {
        NoteEditScreenModel empty(environment(), 0);
        empty.save();
    }
    EXPECT_EQ(noteCount(), 0);

    NoteEditScreenModel editor(environment(), 0);
    editor.setContent(QStringLiteral("买牛奶"));
    editor.save();
    ASSERT_EQ(noteCount(), 1);
    EXPECT_NE(editor.noteId(), 0);
    // Leaving again (the screen shown a second time) updates the same note.
    editor.setTitle(QStringLiteral("清单"));
    editor.save();
    ASSERT_EQ(noteCount(), 1);
    const auto stored = store->first<Note>(Note::q(Note::f_id) == editor.noteId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title(), QStringLiteral("清单"));
    EXPECT_EQ(stored->content(), QStringLiteral("买牛奶"));
    EXPECT_FALSE(stored->uid().isEmpty());
}

TEST_F(NotesTest, LeavingWritesOnlyWhatChanged)
{
    auto stored = note(7, QStringLiteral("标题"), QStringLiteral("原文"), false, 60);
    ASSERT_TRUE(store->save());
    const QDateTime before = stored->updatedAt();

    {
        NoteEditScreenModel unchanged(environment(), 7);
        unchanged.save();
    }
    EXPECT_EQ(stored->updatedAt(), before);

    {
        NoteEditScreenModel cleared(environment(), 7);
        cleared.setTitle(QString());
        cleared.setContent(QString());
        cleared.save();
    }
    EXPECT_EQ(stored->title(), QStringLiteral("标题"));
    EXPECT_EQ(stored->updatedAt(), before);

    NoteEditScreenModel editor(environment(), 7);
    // The text changes by sync while the editor is open; the user changes only the pin.
    stored->setContent(QStringLiteral("同步来的"));
    ASSERT_TRUE(store->save());
    editor.setPinned(true);
    clock = clock.addSecs(30);
    editor.save();
    EXPECT_EQ(stored->content(), QStringLiteral("同步来的"));
    EXPECT_TRUE(stored->pinned());
    EXPECT_EQ(stored->updatedAt(), clock);
}

TEST_F(NotesTest, DeleteRemovesTheNoteAndLeavingWritesNothing)
{
    note(3, QStringLiteral("要删"), QStringLiteral("x"), false, 1);
    ASSERT_TRUE(store->save());
    NoteEditScreenModel editor(environment(), 3);
    editor.setContent(QStringLiteral("改过"));
    editor.remove();
    editor.save();
    EXPECT_EQ(noteCount(), 0);
    EXPECT_EQ(backs, 1);
}

// A long list shows a page of rows and grows as the view is scrolled near its end; a new search
// starts again from the first page.
TEST_F(NotesTest, ALongListGrowsPageByPageAsItScrolls)
{
    const int count = 2 * RecordScreenModel::rowsPerPage + 30;
    for (int i = 1; i <= count; ++i)
        note(i, QStringLiteral("笔记%1").arg(i), QStringLiteral("内容"), false, i);
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    EXPECT_EQ(model.rows().size(), NotesScreenModel::firstPageRows);
    EXPECT_TRUE(model.hasMore());
    EXPECT_EQ(titles(model).first(), QStringLiteral("笔记1"));

    WarningCollector warnings;
    {
        auto scene = load(QStringLiteral("NotesScreen"), &model, QSize(700, 900));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        QObject *flick = scene->findObject(QStringLiteral("notes-list"));
        ASSERT_TRUE(flick);
        for (int pass = 0; pass < 4 && model.hasMore(); ++pass) {
            flick->setProperty("contentY", flick->property("contentHeight").toReal() - 900);
            scene->settle(20);
        }
        EXPECT_FALSE(model.hasMore());
        EXPECT_EQ(model.rows().size(), count);
        QQuickItem *last = scene->find(QStringLiteral("note-row-%1").arg(count));
        ASSERT_TRUE(last);
        // Scrolled to the end, the rows far above are not drawn.
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - 900);
        EXPECT_EQ(last->opacity(), 1);
        EXPECT_EQ(scene->find(QStringLiteral("note-row-1"))->opacity(), 0);
    }
    // A window taller than a page has nothing to scroll: the view asks for pages until it is
    // filled, and no further; a shorter one asks for none at first.
    for (const int height : {600, 2000}) {
        SCOPED_TRACE(height);
        NotesScreenModel fresh(environment());
        auto scene = load(QStringLiteral("NotesScreen"), &fresh, QSize(700, height));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        scene->settle(50);
        EXPECT_EQ(fresh.rows().size(), NotesScreenModel::firstPageRows + (height == 600 ? 0 : RecordScreenModel::rowsPerPage));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();

    model.setQuery(QStringLiteral("笔记"));
    EXPECT_EQ(model.rows().size(), NotesScreenModel::firstPageRows);
    model.showMore();
    model.showMore();
    model.showMore();
    EXPECT_EQ(model.rows().size(), count);
}

// In the application's window a page asked for is made in one go, also where the engine could
// make objects between frames: its rows are there, in order, when the model has them, without a
// warning. A saved note changes its own row: the other rows keep their items (and the line
// above each but the first follows).
TEST_F(NotesTest, PagesArriveInOneGoAndASaveKeepsTheOtherRows)
{
    std::shared_ptr<Note> notes[61];
    for (int i = 1; i <= 60; ++i)
        notes[i] = note(i, QStringLiteral("笔记%1").arg(i), QStringLiteral("内容"), false, i);
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    WarningCollector warnings;
    {
        auto scene = load(QStringLiteral("NotesScreen"), &model, QSize(700, 900));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        scene->engine.setIncubationController(scene->window->incubationController());
        for (int i = 62; i <= 150; ++i)
            note(i, QStringLiteral("笔记%1").arg(i), QStringLiteral("内容"), false, i);
        ASSERT_TRUE(store->save());
        while (model.hasMore())
            model.showMore();
        ASSERT_TRUE(scene->find(QStringLiteral("note-row-150")));
        scene->settle(20); // the list places them before the next frame
        QQuickItem *top = scene->find(QStringLiteral("note-row-1"));
        QQuickItem *bottom = scene->find(QStringLiteral("note-row-150"));
        EXPECT_GE(bottom->mapToScene(QPointF()).y() - top->mapToScene(QPointF()).y(), 149 * 56.0);

        QQuickItem *second = scene->find(QStringLiteral("note-row-2"));
        note(61, QStringLiteral("新笔记"), QStringLiteral("内容"), false, 0);
        ASSERT_TRUE(store->save());
        QQuickItem *added = scene->find(QStringLiteral("note-row-61"));
        ASSERT_TRUE(added);
        EXPECT_EQ(scene->find(QStringLiteral("note-row-1")), top);
        EXPECT_EQ(scene->find(QStringLiteral("note-row-2")), second);
        EXPECT_EQ(scene->find(QStringLiteral("note-row-150")), bottom);
        scene->settle(20);
        EXPECT_LT(added->mapToScene(QPointF()).y(), top->mapToScene(QPointF()).y());
        // The row that was first now has a line above it; the new first row has none.
        const auto lineAbove = [](QQuickItem *row) { return row->childItems().first()->isVisible(); };
        EXPECT_FALSE(lineAbove(added));
        EXPECT_TRUE(lineAbove(top));

        // An edit updates the row in place.
        notes[2]->setTitle(QStringLiteral("改过的"));
        ASSERT_TRUE(store->save());
        EXPECT_EQ(scene->find(QStringLiteral("note-row-2")), second);
        EXPECT_EQ(second->property("title").toString(), QStringLiteral("改过的"));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(NotesTest, ScreensLoadWithoutWarningsAndTheEditorSavesWhenClosed)
{
    note(1, QStringLiteral("一条"), QStringLiteral("内容"), true, 1);
    ASSERT_TRUE(store->save());
    store->raiseSequences();
    WarningCollector warnings;
    {
        NotesScreenModel list(environment());
        auto scene = load(QStringLiteral("NotesScreen"), &list);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("note-row-1")));
    }
    {
        NoteEditScreenModel editor(environment(), 0);
        {
            auto scene = load(QStringLiteral("NoteEditScreen"), &editor);
            ASSERT_TRUE(scene->root) << scene->errors.toStdString();
            QQuickItem *remove = scene->find(QStringLiteral("note-delete"));
            ASSERT_TRUE(remove);
            EXPECT_FALSE(remove->isVisible());
            editor.setContent(QStringLiteral("从界面写的"));
        }
        EXPECT_EQ(noteCount(), 2);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// A search that finds nothing shows the empty state; the rows of the next one take its place
// instead of starting below the room it had.
TEST_F(NotesTest, RowsAfterASearchThatFoundNothingStartWhereTheListDoes)
{
    for (int i = 1; i <= 12; ++i)
        note(i, QStringLiteral("笔记%1").arg(i), QStringLiteral("股票又跌了一点"), false, i);
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    auto scene = load(QStringLiteral("NotesScreen"), &model, QSize(700, 900));
    ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    const auto firstRowY = [&] {
        scene->settle(20);
        QQuickItem *row = scene->find(QStringLiteral("note-row-1"));
        return row ? row->mapToScene(QPointF(0, 0)).y() : -1;
    };
    const qreal top = firstRowY();
    ASSERT_GT(top, 0);
    for (const char *query : {"护照续签材料", "又跌", "护照续签材料", ""}) {
        SCOPED_TRACE(query);
        model.setQuery(QString::fromUtf8(query));
        if (!model.rows().isEmpty()) {
            EXPECT_EQ(firstRowY(), top);
        }
    }
}

// Over a store in a file a search runs on a worker: one that ends quickly shows no spinner.
TEST_F(NotesTest, AQuickSearchFlashesNoSpinner)
{
    QTemporaryDir dir;
    QString why;
    store = DataStore::open(dir.filePath(QStringLiteral("store.sqlite")), &why);
    ASSERT_TRUE(store) << why.toStdString();
    note(1, QStringLiteral("清单"), QStringLiteral("买牛奶"), false, 1);
    ASSERT_TRUE(store->save());
    NotesScreenModel model(environment());
    auto scene = load(QStringLiteral("NotesScreen"), &model, QSize(700, 900));
    ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    QQuickItem *spinner = scene->find(QStringLiteral("notes-searching"));
    QQuickItem *empty = scene->find(QStringLiteral("notes-empty"));
    ASSERT_TRUE(spinner && empty);
    QSignalSpy spun(spinner, &QQuickItem::visibleChanged);
    bool quick = true;
    for (const char *query : {"护照续签材料", "护照续签"}) {
        SCOPED_TRACE(query);
        QElapsedTimer searching;
        searching.start();
        model.setQuery(QString::fromUtf8(query));
        ASSERT_EVENTUALLY(!model.searching() && model.rows().isEmpty());
        // A machine too busy to end the search in time rightly shows the spinner.
        quick = quick && searching.elapsed() < 250;
        scene->settle(5);
        EXPECT_TRUE(empty->isVisible());
    }
    // Whether the model was ever searching depends on the machine: a worker that ends before the
    // model looks has its rows shown at once.
    if (quick) {
        EXPECT_EQ(spun.count(), 0);
    }
}

// A search that finds nothing shows the empty state over the rows it hides: the next results,
// or the list again, show in the same rows instead of rows made anew.
TEST_F(NotesTest, ASearchThatFindsNothingHidesTheRowsForTheNextResults)
{
    for (int i = 1; i <= 4; ++i)
        note(i, QStringLiteral("笔记%1").arg(i), i % 2 ? QStringLiteral("股票又跌了") : QStringLiteral("买牛奶"), false, i);
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    NotesScreenModel model(environment());
    auto scene = showNotes(model);
    ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    QQuickItem *empty = scene->find(QStringLiteral("notes-empty"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isVisible());
    const auto shownRows = [&] {
        QList<QQuickItem *> shown;
        for (int i = 1; i <= 4; ++i)
            if (QQuickItem *row = scene->find(QStringLiteral("note-row-%1").arg(i)); row && row->isVisible())
                shown << row;
        return shown;
    };
    const QList<QQuickItem *> listed = shownRows();
    ASSERT_EQ(listed.size(), 4);
    QSignalSpy removed(model.rowModel(), &QAbstractItemModel::rowsRemoved);

    model.setQuery(QStringLiteral("护照"));
    scene->settle(10);
    EXPECT_TRUE(model.empty());
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(shownRows().isEmpty());
    EXPECT_EQ(removed.count(), 0);

    // Other results fill the hidden rows; the surplus goes.
    model.setQuery(QStringLiteral("又跌"));
    scene->settle(10);
    EXPECT_FALSE(model.empty());
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(titles(model), (QStringList{QStringLiteral("笔记1"), QStringLiteral("笔记3")}));
    const QList<QQuickItem *> found = shownRows();
    ASSERT_EQ(found.size(), 2);
    for (QQuickItem *row : found)
        EXPECT_TRUE(listed.contains(row));

    model.setQuery(QStringLiteral("护照"));
    model.setQuery(QString());
    scene->settle(10);
    EXPECT_EQ(shownRows().size(), 4);
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// A search moves a row to the top and gives rows other notes, with dates of other widths: no
// row changes its height and no title its width, so that only the texts that change are laid
// out again. A title that looks like markup is shown as typed.
TEST_F(NotesTest, RowsTakingOtherNotesKeepTheirTextsWidth)
{
    const auto daysAgo = [](int days) { return days * 24 * 60; };
    note(1, QStringLiteral("<b>体检</b>报告"), QStringLiteral("体检"), true, daysAgo(72)); // 12/28
    note(2, QStringLiteral("周末"), QStringLiteral("爬山"), true, daysAgo(1));             // 3/9
    for (int id = 3; id <= 40; ++id)                                                      // 3/10 … 2/1
        note(id, QStringLiteral("笔记%1").arg(id), QStringLiteral("内容"), false, daysAgo(id - 3));
    note(41, QStringLiteral("复查"), QStringLiteral("体检后复查"), false, daysAgo(110)); // 11/20, past the page
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    NotesScreenModel model(environment());
    auto scene = showNotes(model);
    ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    QList<QQuickItem *> rows;
    for (int id = 1; id <= 40; ++id)
        if (QQuickItem *row = scene->find(QStringLiteral("note-row-%1").arg(id)))
            rows << row;
    ASSERT_GE(rows.size(), NotesScreenModel::firstPageRows);
    ASSERT_FALSE(scene->find(QStringLiteral("note-row-41")));
    QStringList changes;
    for (QQuickItem *row : rows) {
        auto *title = row->findChild<QQuickItem *>(QStringLiteral("row-title"));
        ASSERT_TRUE(title);
        QObject::connect(row, &QQuickItem::heightChanged, row, [&changes, row] { changes << u"height of "_qs + row->objectName(); });
        QObject::connect(title, &QQuickItem::widthChanged, title, [&changes, row] { changes << u"title width of "_qs + row->objectName(); });
    }

    model.setQuery(QStringLiteral("体检"));
    scene->settle(10);
    ASSERT_EQ(titles(model), (QStringList{QStringLiteral("· <b>体检</b>报告"), QStringLiteral("复查")}));
    QQuickItem *found = scene->find(QStringLiteral("note-row-41"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(rows.contains(found)) << "a row of the page takes the note";
    model.setQuery(QString());
    scene->settle(10);
    EXPECT_TRUE(changes.isEmpty()) << changes.join(u", ").toStdString();

    // The tags take room of their own, as any text does.
    QQuickItem *marked = scene->find(QStringLiteral("note-row-1"));
    ASSERT_TRUE(marked);
    QQuickItem *markedTitle = marked->findChild<QQuickItem *>(QStringLiteral("row-title"));
    ASSERT_TRUE(markedTitle);
    const qreal typedWidth = markedTitle->implicitWidth();
    marked->setProperty("title", QStringLiteral("· 体检报告"));
    EXPECT_LT(markedTitle->implicitWidth(), typedWidth);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
