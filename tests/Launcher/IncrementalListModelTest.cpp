/*
 * Runs a table of before and after lists through a small string list model and checks the signals
 * it raises as well as its final rows. Each case builds its own model, so counts never carry over.
 * The rows are compared by position: those in both lists change in place, and the difference in
 * length becomes insertions or removals, never a reset.
 */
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
    // The base class edits rows itself while it raises the signals, so rows must not be assigned
    // here first.
    void replace(const QStringList &next, int dependentRows) { replaceRows(rows, next, dependentRows); }
};

struct Case
{
    const char *name;
    QStringList before;
    QStringList after;
    // How many rows after a changed one are announced with it. With 1, turning a,b,c into a,x,c
    // announces 1-2 though c is equal; turning a into x,b,c announces only 0-0, since rows 1 and 2
    // come as insertions.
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
        // Set directly, before the tester and the spies attach, so the starting rows raise no
        // signal.
        model.rows = c.before;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        int insertedRows = 0;
        int removedRows = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            // Both ends are inclusive: first 1 and last 2 are two rows.
            insertedRows += last - first + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
            removedRows += last - first + 1;
        });

        model.replace(c.after, c.dependentRows);

        EXPECT_EQ(model.rows, c.after);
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
