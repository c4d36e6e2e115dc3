#include "IncrementalListModel.h"
#include "QmlTestHelpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class Rows : public IncrementalListModel
{
public:
    explicit Rows(QStringList rows) : rows(std::move(rows)) {}

    QStringList rows;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole && index.isValid() ? QVariant(rows.at(index.row())) : QVariant();
    }
    void replace(const QStringList &next, int dependentRows) { replaceRows(rows, next, dependentRows); }
    // Keyed by the first letter: "a1" and "a2" are one row with two contents.
    void replaceByKey(const QStringList &next)
    {
        replaceRowsByKey(rows, next, [](const QString &row) { return row.left(1); });
    }
    void reuseByKey(const QStringList &next)
    {
        reuseRowsByKey(rows, next, [](const QString &row) { return row.left(1); });
    }
};

// What a view holds, row by row, as it follows the model's signals, and how many rows each
// kind of signal named.
struct Follower
{
    QStringList mirror;
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int changed = 0;

    Follower(Rows &model, QStringList before)
        : mirror(std::move(before))
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this, &model](const QModelIndex &, int first, int last) {
            inserted += last - first + 1;
            for (int i = first; i <= last; ++i)
                mirror.insert(i, model.rows.at(i));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            removed += last - first + 1;
            mirror.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            moved += last - first + 1;
            const QStringList taken = mirror.mid(first, last - first + 1);
            mirror.remove(first, taken.size());
            for (int i = 0; i < taken.size(); ++i)
                mirror.insert((to > first ? to - int(taken.size()) : to) + i, taken.at(i));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this, &model](const QModelIndex &first, const QModelIndex &last) {
            changed += last.row() - first.row() + 1;
            for (int i = first.row(); i <= last.row(); ++i)
                mirror[i] = model.rows.at(i);
        });
    }
};

// Rows the model tester and a view follow: the tester reports a broken sequence of signals as a
// warning.
struct Watched
{
    explicit Watched(const QStringList &before)
        : model(before), tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning),
          resets(&model, &QAbstractItemModel::modelReset), view(model, before)
    {
    }
    // The model and the view hold `after`, with no reset and no warning on the way.
    void expectHolds(const QStringList &after) const
    {
        EXPECT_EQ(model.rows, after);
        EXPECT_EQ(view.mirror, after);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    WarningCollector warnings;
    Rows model;
    QAbstractItemModelTester tester;
    QSignalSpy resets;
    Follower view;
};

struct Case
{
    const char *name;
    QStringList before;
    QStringList after;
    int dependentRows;
    QString changed; // the rows announced as changed, "first-last", empty for none
    int inserted;
    int removed;
};

} // namespace

TEST(IncrementalListModelTest, UpdatesRowsInPlaceAndInsertsOrRemovesOnlyTheSurplus)
{
    const QList<Case> cases = {
        {"same rows", {"a", "b"}, {"a", "b"}, 0, {}, 0, 0},
        {"one row changed", {"a", "b", "c"}, {"a", "x", "c"}, 0, "1-1", 0, 0},
        {"the row after shows its neighbour", {"a", "b", "c"}, {"a", "x", "c"}, 1, "1-2", 0, 0},
        {"a shorter list", {"a", "b", "c", "d"}, {"x", "b"}, 0, "0-0", 0, 2},
        {"a longer list", {"a"}, {"x", "b", "c"}, 1, "0-0", 2, 0},
        {"from empty", {}, {"a", "b"}, 1, {}, 2, 0},
        {"to empty", {"a", "b"}, {}, 1, {}, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Watched watched(c.before);
        QSignalSpy changes(&watched.model, &QAbstractItemModel::dataChanged);

        watched.model.replace(c.after, c.dependentRows);

        watched.expectHolds(c.after);
        QStringList announced;
        for (const QList<QVariant> &change : changes)
            announced << QStringLiteral("%1-%2").arg(change.at(0).toModelIndex().row()).arg(change.at(1).toModelIndex().row());
        EXPECT_EQ(announced.join(u','), c.changed);
        EXPECT_EQ(watched.view.inserted, c.inserted);
        EXPECT_EQ(watched.view.removed, c.removed);
    }
}

namespace {

struct ByKeyCase
{
    const char *name;
    QStringList before;
    QStringList after;
    int inserted;
    int removed;
    int moved;
    int changed;
};

// Replaces the rows by `replace` and checks what it announced.
void expectReplaced(const ByKeyCase &c, void (Rows::*replace)(const QStringList &))
{
    SCOPED_TRACE(c.name);
    Watched watched(c.before);

    (watched.model.*replace)(c.after);

    watched.expectHolds(c.after);
    EXPECT_EQ(watched.view.inserted, c.inserted);
    EXPECT_EQ(watched.view.removed, c.removed);
    EXPECT_EQ(watched.view.moved, c.moved);
    EXPECT_EQ(watched.view.changed, c.changed);
}

// What both forms do alike.
const QList<ByKeyCase> everyFormsCases = {
    {"same rows", {"a", "b", "c"}, {"a", "b", "c"}, 0, 0, 0, 0},
    {"from empty", {}, {"a", "b"}, 2, 0, 0, 0},
    {"to empty", {"a", "b"}, {}, 0, 2, 0, 0},
    // Keys that are not unique fall back to the positional update.
    {"a repeated key", {"a1", "b1"}, {"a1", "a2", "b1"}, 1, 0, 0, 1},
};

} // namespace

TEST(IncrementalListModelTest, KeyedRowsAreInsertedRemovedOrChangedOneByOne)
{
    const QList<ByKeyCase> cases = {
        {"one new row in the middle", {"a", "b", "d", "e"}, {"a", "b", "c", "d", "e"}, 1, 0, 0, 0},
        {"one row gone from the middle", {"a", "b", "c", "d"}, {"a", "c", "d"}, 0, 1, 0, 0},
        {"one row changed in place", {"a1", "b1", "c1"}, {"a1", "b2", "c1"}, 0, 0, 0, 1},
        {"one row moved to the end", {"a", "b", "c", "d", "e"}, {"b", "c", "d", "e", "a"}, 1, 1, 0, 0},
        {"one row moved forward and changed", {"a1", "b1", "c1", "d1"}, {"a1", "d2", "b1", "c1"}, 1, 1, 0, 0},
        {"new rows at both ends, one gone", {"b", "c", "d"}, {"a", "b", "d", "e", "f"}, 3, 1, 0, 0},
        {"reversed", {"a", "b", "c"}, {"c", "b", "a"}, 2, 2, 0, 0},
    };
    for (const ByKeyCase &c : cases + everyFormsCases)
        expectReplaced(c, &Rows::replaceByKey);
}

// Other rows altogether: a row in both lists keeps its delegate untouched, the others take the
// new rows where they stand or are moved to them, and only the surplus comes or goes.
TEST(IncrementalListModelTest, OtherRowsTakeTheDelegatesOfRowsGone)
{
    const QList<ByKeyCase> cases = {
        {"no row in common", {"a", "b", "c"}, {"x", "y"}, 0, 1, 0, 2},
        {"a longer word finds fewer", {"a", "b", "c", "d", "e"}, {"a", "c", "e", "f", "g"}, 0, 0, 2, 2},
        {"more found than shown", {"a", "b"}, {"b", "x", "y"}, 1, 0, 1, 1},
        {"a new row first", {"a", "b", "c"}, {"x", "a", "b"}, 0, 0, 1, 1},
        // One step up for the kept row, not one to the end for each row before it.
        {"a kept row behind rows gone", {"a", "b", "c", "d"}, {"d", "x", "y", "z"}, 0, 0, 1, 3},
        {"a kept row's content changed", {"a1", "b1"}, {"a2", "b1"}, 0, 0, 0, 1},
        {"reversed", {"a", "b", "c"}, {"c", "b", "a"}, 0, 0, 1, 2},
    };
    for (const ByKeyCase &c : cases + everyFormsCases)
        expectReplaced(c, &Rows::reuseByKey);
}
