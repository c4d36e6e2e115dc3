#include "KeyedRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QVariantMap row(qint64 id, const QString &title)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}

QStringList titles(const KeyedRowsModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), KeyedRowsModel::RowRole).toMap().value(QStringLiteral("title")).toString();
    return out;
}

// Rows matched by the named field: a new one is inserted alone, a changed one updated in place,
// one that moved is taken out and put back; the count is announced only when it changes, and
// the view never sees a reset.
TEST(KeyedRowsModelTest, FollowsRowsByTheirKeyField)
{
    KeyedRowsModel model(QStringLiteral("id"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.roleNames().value(KeyedRowsModel::RowRole), "row");
    QSignalSpy counts(&model, &KeyedRowsModel::countChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRows({row(1, "一"), row(2, "二"), row(3, "三")});
    EXPECT_EQ(counts.count(), 1);
    model.setRows({row(4, "四"), row(1, "一"), row(2, "二"), row(3, "三")});
    EXPECT_EQ(titles(model), (QStringList{"四", "一", "二", "三"}));
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);

    // The same number of rows: an edit and a move, no count.
    model.setRows({row(4, "四"), row(2, "二改"), row(3, "三"), row(1, "一")});
    EXPECT_EQ(titles(model), (QStringList{"四", "二改", "三", "一"}));
    EXPECT_EQ(counts.count(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(removed.count(), 1);

    model.setRows({});
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(counts.count(), 3);
    EXPECT_EQ(reset.count(), 0);
}

// Other rows altogether take the places of the rows shown: the rows in both lists' range are
// changed where they stand, only the surplus is inserted or removed, and the key form follows
// from there on.
TEST(KeyedRowsModelTest, ReplacesOtherRowsInPlace)
{
    KeyedRowsModel model(QStringLiteral("id"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({row(1, "一"), row(2, "二"), row(3, "三")});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(&model, &KeyedRowsModel::countChanged);

    model.replaceRowsInPlace({row(7, "七"), row(8, "八")});
    EXPECT_EQ(titles(model), (QStringList{"七", "八"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(counts.count(), 1);

    model.setRows({row(9, "九"), row(7, "七"), row(8, "八")});
    EXPECT_EQ(titles(model), (QStringList{"九", "七", "八"}));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);
}

} // namespace
