#include "IncrementalListModel.h"
#include "QmlTestHelpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class Rows : public IncrementalListModel
{
public:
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
        WarningCollector warnings;
        Rows model;
        model.rows = c.before;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        int insertedRows = 0;
        int removedRows = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            insertedRows += last - first + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            removedRows += last - first + 1;
        });
        // What a view holds, row by row, as it follows the signals.
        QStringList mirror = c.before;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            for (int i = first; i <= last; ++i)
                mirror.insert(i, model.rows.at(i));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            mirror.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &first, const QModelIndex &last) {
            for (int i = first.row(); i <= last.row(); ++i)
                mirror[i] = model.rows.at(i);
        });

        model.replace(c.after, c.dependentRows);

        EXPECT_EQ(model.rows, c.after);
        EXPECT_EQ(mirror, c.after);
        EXPECT_EQ(resets.count(), 0);
        QStringList announced;
        for (const QList<QVariant> &change : changes)
            announced << QStringLiteral("%1-%2").arg(change.at(0).toModelIndex().row()).arg(change.at(1).toModelIndex().row());
        EXPECT_EQ(announced.join(u','), c.changed);
        EXPECT_EQ(insertedRows, c.inserted);
        EXPECT_EQ(removedRows, c.removed);
        // The model tester reports a broken signal sequence as a warning.
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}

struct KeyedCase
{
    const char *name;
    QStringList before;
    QStringList after;
    int inserted;
    int removed;
    int changed;
};

TEST(IncrementalListModelTest, KeyedRowsAreInsertedRemovedOrChangedOneByOne)
{
    const QList<KeyedCase> cases = {
        {"same rows", {"a", "b", "c"}, {"a", "b", "c"}, 0, 0, 0},
        {"one new row in the middle", {"a", "b", "d", "e"}, {"a", "b", "c", "d", "e"}, 1, 0, 0},
        {"one row gone from the middle", {"a", "b", "c", "d"}, {"a", "c", "d"}, 0, 1, 0},
        {"one row changed in place", {"a1", "b1", "c1"}, {"a1", "b2", "c1"}, 0, 0, 1},
        {"one row moved to the end", {"a", "b", "c", "d", "e"}, {"b", "c", "d", "e", "a"}, 1, 1, 0},
        {"one row moved forward and changed", {"a1", "b1", "c1", "d1"}, {"a1", "d2", "b1", "c1"}, 1, 1, 0},
        {"new rows at both ends, one gone", {"b", "c", "d"}, {"a", "b", "d", "e", "f"}, 3, 1, 0},
        {"reversed", {"a", "b", "c"}, {"c", "b", "a"}, 2, 2, 0},
        {"from empty", {}, {"a", "b"}, 2, 0, 0},
        {"to empty", {"a", "b"}, {}, 0, 2, 0},
        // Keys that are not unique fall back to the positional update.
        {"a repeated key", {"a1", "b1"}, {"a1", "a2", "b1"}, 1, 0, 1},
    };
    for (const KeyedCase &c : cases) {
        SCOPED_TRACE(c.name);
        WarningCollector warnings;
        Rows model;
        model.rows = c.before;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        int insertedRows = 0;
        int removedRows = 0;
        int changedRows = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            insertedRows += last - first + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            removedRows += last - first + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &first, const QModelIndex &last) {
            changedRows += last.row() - first.row() + 1;
        });
        // What a view holds, row by row, as it follows the signals.
        QStringList mirror = c.before;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            for (int i = first; i <= last; ++i)
                mirror.insert(i, model.rows.at(i));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            mirror.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &first, const QModelIndex &last) {
            for (int i = first.row(); i <= last.row(); ++i)
                mirror[i] = model.rows.at(i);
        });

        model.replaceByKey(c.after);

        EXPECT_EQ(model.rows, c.after);
        EXPECT_EQ(mirror, c.after);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(insertedRows, c.inserted);
        EXPECT_EQ(removedRows, c.removed);
        EXPECT_EQ(changedRows, c.changed);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}

struct ReuseCase
{
    const char *name;
    QStringList before;
    QStringList after;
    int inserted;
    int removed;
    int moved;
    int changed;
};

// Other rows altogether: a row in both lists keeps its delegate untouched, the others take the
// new rows where they stand or are moved to them, and only the surplus comes or goes.
TEST(IncrementalListModelTest, OtherRowsTakeTheDelegatesOfRowsGone)
{
    const QList<ReuseCase> cases = {
        {"same rows", {"a", "b", "c"}, {"a", "b", "c"}, 0, 0, 0, 0},
        {"no row in common", {"a", "b", "c"}, {"x", "y"}, 0, 1, 0, 2},
        {"a longer word finds fewer", {"a", "b", "c", "d", "e"}, {"a", "c", "e", "f", "g"}, 0, 0, 2, 2},
        {"more found than shown", {"a", "b"}, {"b", "x", "y"}, 1, 0, 1, 1},
        {"a new row first", {"a", "b", "c"}, {"x", "a", "b"}, 0, 0, 1, 1},
        {"a kept row's content changed", {"a1", "b1"}, {"a2", "b1"}, 0, 0, 0, 1},
        {"reversed", {"a", "b", "c"}, {"c", "b", "a"}, 0, 0, 2, 2},
        {"from empty", {}, {"a", "b"}, 2, 0, 0, 0},
        {"to empty", {"a", "b"}, {}, 0, 2, 0, 0},
        // Keys that are not unique fall back to the positional update.
        {"a repeated key", {"a1", "b1"}, {"a1", "a2", "b1"}, 1, 0, 0, 1},
    };
    for (const ReuseCase &c : cases) {
        SCOPED_TRACE(c.name);
        WarningCollector warnings;
        Rows model;
        model.rows = c.before;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        int inserted = 0, removed = 0, moved = 0, changed = 0;
        // What a view holds, row by row, as it follows the signals.
        QStringList mirror = c.before;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            inserted += last - first + 1;
            for (int i = first; i <= last; ++i)
                mirror.insert(i, model.rows.at(i));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            removed += last - first + 1;
            mirror.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [&](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            moved += last - first + 1;
            const QStringList taken = mirror.mid(first, last - first + 1);
            mirror.remove(first, taken.size());
            for (int i = 0; i < taken.size(); ++i)
                mirror.insert((to > first ? to - int(taken.size()) : to) + i, taken.at(i));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &first, const QModelIndex &last) {
            changed += last.row() - first.row() + 1;
            for (int i = first.row(); i <= last.row(); ++i)
                mirror[i] = model.rows.at(i);
        });

        model.reuseByKey(c.after);

        EXPECT_EQ(model.rows, c.after);
        EXPECT_EQ(mirror, c.after);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}
