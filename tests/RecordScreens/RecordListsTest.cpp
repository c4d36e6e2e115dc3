/*
 * Checks how the lists behind the record screens follow a save of the store. The tests insert
 * records through small helpers, save, and then look at the model's rows, at the signals it sent
 * or at the items on a loaded page. No test tells a model to refresh: the save alone has to reach
 * it. Models, pages and signal spies are therefore created before the change whose effect is
 * measured.
 */
#include "RecordFixture.h"

#include "DietScreenModel.h"
#include "Document.h"
#include "ExpenseRecord.h"
#include "FinanceScreenModel.h"
#include "FindItem.h"
#include "HealthRecord.h"
#include "HealthScreenModel.h"
#include "KeyedRowsModel.h"
#include "Meal.h"
#include "Note.h"
#include "NotesScreenModel.h"
#include "PeopleScreenModel.h"
#include "Person.h"
#include "Reminder.h"
#include "RemindersScreenModel.h"
#include "VaultScreenModel.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

class RecordListsTest : public RecordTest
{
protected:
    void person(qint64 id, const QString &name)
    {
        insert(std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                                        clock, QString(), QString(), QString(), QString(), false, QString()));
    }
    // The number is E and the id, so document 2 starts as E2 and a later change to G1234 is a real
    // difference. Without an owner the document is listed under the user.
    std::shared_ptr<Document> document(qint64 id, std::optional<qint64> owner)
    {
        return insert(std::make_shared<Document>(id, QStringLiteral("passport"), QString(), QStringLiteral("E%1").arg(id),
                                                 QString(), std::nullopt, std::nullopt, QString(), std::nullopt, clock,
                                                 clock, owner));
    }
    // Counts back from the test clock, which stands at 10:00: a value of 30 minutes ago is stamped
    // 09:30, one of 1 minute ago 09:59 and so is the newer of the two.
    std::shared_ptr<HealthRecord> health(qint64 id, const QString &kind, double value, int minutesAgo)
    {
        return insert(std::make_shared<HealthRecord>(id, kind, value, std::nullopt, QString(), QString(),
                                                     clock.addSecs(-60 * minutesAgo)));
    }
    // The day depends on daysAgo alone, while minutesAgo moves only the timestamp. meal(3, 700, 1,
    // 60) belongs to 9 March, yet is stamped 09:00 on 10 March.
    std::shared_ptr<Meal> meal(qint64 id, int calories, int daysAgo, int minutesAgo)
    {
        return insert(std::make_shared<Meal>(id, QStringLiteral("饭%1").arg(id), calories, QStringLiteral("lunch"),
                                             std::nullopt, Day::fromLocal(clock).adding(-daysAgo),
                                             clock.addSecs(-60 * minutesAgo)));
    }
    std::shared_ptr<ExpenseRecord> expense(qint64 id, double amount, const QString &category)
    {
        return insert(std::make_shared<ExpenseRecord>(id, amount, category, QString(), Day::fromLocal(clock), clock));
    }
};

// What a list did about one save: it must never start over nor drop rows that stay.
struct ListChanges
{
    // The spies count from their construction, so this has to be built after the list has its
    // first rows and before the change under test.
    explicit ListChanges(KeyedRowsModel *model)
        : resets(model, &QAbstractItemModel::modelReset), removed(model, &QAbstractItemModel::rowsRemoved),
          inserted(model, &QAbstractItemModel::rowsInserted), changed(model, &QAbstractItemModel::dataChanged)
    {
    }
    // Each dataChanged signal carries the first and last index of a range, which is spread out
    // here: a signal from row 0 to row 1 gives {0, 1}. Rows reported twice count once.
    std::set<int> changedRows() const
    {
        std::set<int> rows;
        for (const auto &signal : changed) {
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                rows.insert(row);
        }
        return rows;
    }
    QSignalSpy resets;
    QSignalSpy removed;
    QSignalSpy inserted;
    QSignalSpy changed;
};

// A long list's empty state shows while the list has no rows and goes with the first one.
TEST_F(RecordListsTest, EmptyStatesShowOnlyWhileTheListHasNoRows)
{
    WarningCollector warnings;
    // All four models are made over an empty store, and each turn of the loop adds a record only
    // for its own screen, so the later lists are still empty when their turn comes.
    PeopleScreenModel people(environment());
    NotesScreenModel notes(environment());
    RemindersScreenModel reminders(environment());
    VaultScreenModel vault(environment());
    const struct
    {
        const char *screen;
        QObject *model;
        const char *hint;
        const char *row;
        std::function<void()> add;
    } lists[] = {
        {"PeopleScreen", &people, "记下家人和朋友", "person-row-1", [&] { person(1, QStringLiteral("张三")); }},
        {"NotesScreen", &notes, "随手记点什么", "note-row-1",
         [&] { insert(std::make_shared<Note>(1, QStringLiteral("一条"), QStringLiteral("内容"), QString(), false, clock, clock)); }},
        {"RemindersScreen", &reminders, "没有待办", "reminder-row-1",
         [&] {
             insert(std::make_shared<Reminder>(1, QStringLiteral("交房租"), QString(), Day::fromLocal(clock).dayNumber(),
                                               QStringLiteral("NONE"), false, std::nullopt, clock));
         }},
        {"VaultScreen", &vault, "把本人和家人的证件", "doc-row-1", [&] { document(1, std::nullopt); }},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.screen);
        auto scene = load(QString::fromLatin1(list.screen), list.model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        // Reads the texts afresh at each call, so it can be asked before and after the save.
        // filter() keeps each text containing the hint, so a fragment of the sentence is enough.
        const auto hinted = [&] { return !shownTexts(scene->window->contentItem()).filter(QString::fromUtf8(list.hint)).isEmpty(); };
        EXPECT_TRUE(hinted());
        list.add();
        ASSERT_TRUE(store->save());
        // The page needs a turn of events to build the new row and drop the hint before either is
        // looked for.
        scene->settle();
        EXPECT_TRUE(scene->find(QString::fromLatin1(list.row)));
        EXPECT_FALSE(hinted());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Each list of these screens over a few records; one save of one record changes only the rows
// that show it (a total shown on every row changes them all), and never remakes the list.
TEST_F(RecordListsTest, ASaveUpdatesOnlyTheRowsItShows)
{
    struct Case
    {
        const char *name;
        std::function<void()> fill;
        // The model comes back as a plain QObject so that one loop can own the different kinds.
        // list casts it back unchecked, so both functions of a case must name the same class.
        std::function<std::unique_ptr<QObject>()> make;
        std::function<KeyedRowsModel *(QObject *)> list;
        std::function<void()> change;
        // Holds row indexes, valid before and after the change alike, since no row may be inserted
        // or removed.
        std::set<int> changedRows;
        int count;
    };
    const Case cases[] = {
        {"a document of the second person changes that person's section",
         [this] {
             // Gives three sections: the user's own with document 3 in row 0, then one for each
             // person. Document 2 belongs to the second person, hence row 2 as the only changed
             // one.
             person(10, QStringLiteral("李梅"));
             person(11, QStringLiteral("王五"));
             document(1, 10);
             document(2, 11);
             document(3, std::nullopt);
         },
         [this]() -> std::unique_ptr<QObject> { return std::make_unique<VaultScreenModel>(environment()); },
         [](QObject *m) { return static_cast<VaultScreenModel *>(m)->sectionModel(); },
         [this] { store->document(2)->setNumber(QStringLiteral("G1234")); },
         {2},
         3},
        {"a new weight changes the weight section alone",
         [this] {
             // Two kinds of value make two sections. The weight added later is of a kind already
             // present, so it must alter row 0 and not insert a third row.
             health(1, QStringLiteral("weight"), 60, 30);
             health(2, QStringLiteral("heart_rate"), 70, 20);
         },
         [this]() -> std::unique_ptr<QObject> { return std::make_unique<HealthScreenModel>(environment()); },
         [](QObject *m) { return static_cast<HealthScreenModel *>(m)->sectionModel(); },
         [this] { health(3, QStringLiteral("weight"), 61, 1); },
         {0},
         2},
        {"an edited meal of today changes its own row",
         [this] {
             // Meal 3 belongs to the day before and stays out of today's list, hence a count of 2.
             // Meal 1 is stamped 09:30 and meal 2 09:00; the later one comes first, so meal 2 is
             // in row 1.
             meal(1, 300, 0, 30);
             meal(2, 500, 0, 60);
             meal(3, 700, 1, 60);
         },
         [this]() -> std::unique_ptr<QObject> { return std::make_unique<DietScreenModel>(environment()); },
         [](QObject *m) { return static_cast<DietScreenModel *>(m)->todayMealModel(); },
         [this] {
             // Edits the record the store's context returns, so the save that follows carries the
             // change without another insert.
             store->context().fetch<Meal>(FetchDescriptor{Meal::q(Meal::f_id) == 2, {}, 1, 0}).first()->setCalories(450);
         },
         {1},
         2},
        {"a meal of today leaves the days before as they are",
         [this] {
             // Meals 3 and 4 fall on 9 and 8 March and make the two rows of earlier days. Today's
             // meals are not among them, so adding one more today must change nothing here.
             meal(1, 300, 0, 30);
             meal(3, 700, 1, 60);
             meal(4, 200, 2, 60);
         },
         [this]() -> std::unique_ptr<QObject> { return std::make_unique<DietScreenModel>(environment()); },
         [](QObject *m) { return static_cast<DietScreenModel *>(m)->recentDayModel(); },
         [this] { meal(5, 100, 0, 1); },
         {},
         2},
        {"an expense changes the shares of every category, which stay",
         [this] {
             // The shares start at 30 and 10 of 40, that is 75% and 25%. With 15 more the second
             // category has 25 of 55, about 45%, and the first drops to about 55%. Both rows
             // change, but 25 stays below 30, so their order holds.
             expense(1, 30, QStringLiteral("餐饮"));
             expense(2, 10, QStringLiteral("交通"));
         },
         [this]() -> std::unique_ptr<QObject> { return std::make_unique<FinanceScreenModel>(environment()); },
         [](QObject *m) { return static_cast<FinanceScreenModel *>(m)->categoryModel(); },
         [this] { expense(3, 15, QStringLiteral("交通")); },
         {0, 1},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store and reuse ids, such as meal 1 in two of them, so the records
        // of the case before have to go first.
        store->deleteAll<Document>();
        store->deleteAll<Person>();
        store->deleteAll<HealthRecord>();
        store->deleteAll<Meal>();
        store->deleteAll<ExpenseRecord>();
        c.fill();
        ASSERT_TRUE(store->save());
        const auto model = c.make();
        KeyedRowsModel *list = c.list(model.get());
        // A copy taken by value, to compare the content row by row after the save.
        const QVariantList before = list->rows();
        ListChanges changes(list);
        c.change();
        ASSERT_TRUE(store->save());
        // An unchanged count would not reveal a list that was rebuilt, or a row removed and
        // inserted again; the signals do.
        EXPECT_EQ(changes.resets.size(), 0);
        EXPECT_EQ(changes.removed.size(), 0);
        EXPECT_EQ(changes.inserted.size(), 0);
        EXPECT_EQ(changes.changedRows(), c.changedRows);
        ASSERT_EQ(list->count(), c.count);
        // Checks the signals against the content in both directions: a row reported as changed
        // must really differ, and a row not reported must be equal to what it was.
        for (int row = 0; row < list->count(); ++row) {
            if (!c.changedRows.count(row))
                EXPECT_EQ(list->rows().at(row), before.at(row)) << row;
            else
                EXPECT_NE(list->rows().at(row), before.at(row)) << row;
        }
    }
}

// On the page, the rows of the sections a save did not touch are the same items after it.
TEST_F(RecordListsTest, VaultKeepsTheRowsOfOtherSections)
{
    WarningCollector warnings;
    person(10, QStringLiteral("李梅"));
    document(1, 10);
    document(3, std::nullopt);
    ASSERT_TRUE(store->save());
    VaultScreenModel model(environment());
    auto scene = load(QStringLiteral("VaultScreen"), &model);
    ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    scene->settle();
    // Keeps the pointer to the item itself. A rebuilt list would show the same text in a newly
    // created item, which only a comparison of pointers can tell apart.
    QQuickItem *mine = scene->find(QStringLiteral("doc-row-3"));
    ASSERT_TRUE(mine);
    ASSERT_TRUE(scene->find(QStringLiteral("doc-row-1")));

    // Goes into the section of person 10, while document 3 has no owner and sits in the user's
    // section, which this save must leave alone.
    document(2, 10);
    ASSERT_TRUE(store->save());
    scene->settle();
    EXPECT_EQ(scene->find(QStringLiteral("doc-row-3")), mine);
    EXPECT_TRUE(scene->find(QStringLiteral("doc-row-2")));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
