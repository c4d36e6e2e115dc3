#include "KitTestSupport.h"

#include "KeyedRowsModel.h"

#include "RepeaterItem.h"
#include "RowsInView.h"
#include "TestEnvironment.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

class RowsInViewTest : public OndravaTest
{
};

namespace {

// The rows drawn, as the indices of those given opacity.
QList<int> drawnRows(QQuickItem *repeater)
{
    QList<int> drawn;
    const int count = repeater->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = repeaterItem(repeater, i);
        if (row && row->opacity() > 0)
            drawn << i;
    }
    return drawn;
}

// Whether the rows drawn come to be `expected`: rows are laid out again at the next frame and
// judged again on the turn after.
bool drawnBecomes(QQuickItem *repeater, const QList<int> &expected)
{
    return QTest::qWaitFor([&] { return drawnRows(repeater) == expected; }, 3000);
}

QList<int> range(int first, int end)
{
    QList<int> out;
    for (int i = first; i < end; ++i)
        out << i;
    return out;
}

// A view 500 high over a column of `rows` rows 50 high (the first one `firstHeight`), with
// `columnStart` at the top of the column; `model` the repeater's (`source` a model set later).
QByteArray listOfRows(int rows, const QByteArray &columnStart, const QByteArray &model = "flick.rows")
{
    return "import QtQuick\nimport Ondrava.Kit\n"
           "Flickable {\n"
           "  id: flick; width: 200; height: 500; contentHeight: list.height\n"
           "  property int rows: " + QByteArray::number(rows) + "\n"
           "  property real firstHeight: 50\n"
           "  property QtObject source: null\n"
           "  property alias cull: cull\n"
           "  RowsInView { id: cull; flick: flick; repeater: repeater }\n"
           "  Column {\n"
           "    id: list; width: 200\n" + columnStart +
           "    Repeater { id: repeater; objectName: \"repeater\"; model: " + model + "\n"
           "      delegate: Rectangle { width: 200; height: index === 0 ? flick.firstHeight : 50 } }\n"
           "  }\n"
           "}\n";
}

} // namespace

// A list that grows as it scrolls draws the rows in reach of the view, a view's height above
// and below it, wherever it is scrolled to, as rows come and as the rows above change height.
TEST_F(RowsInViewTest, DrawsTheRowsNearTheViewOnly)
{
    WarningCollector warnings;
    // A header above the rows, as a screen has its title and fields there.
    QmlScene s(listOfRows(200, "    Rectangle { width: 200; height: 100; objectName: \"header\" }\n"), QSize(200, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *flick = s.root;
    auto *repeater = flick->findChild<QQuickItem *>(QStringLiteral("repeater"));
    ASSERT_TRUE(repeater);
    auto *cull = flick->property("cull").value<RowsInView *>();
    ASSERT_TRUE(cull);
    // Rows start 100 down; the reach runs to 500 past the view's bottom: tops up to 1000.
    EXPECT_TRUE(drawnBecomes(repeater, range(0, 19))) << drawnRows(repeater).size() << " drawn";

    const struct
    {
        qreal contentY;
        int first;
        int end;
    } cases[] = {
        // Tops from 100 + 50 i: bottoms at or past 4500, tops up to 6000.
        {5000, 87, 119},
        // Back up to where the first rows show again.
        {0, 0, 19},
        // The last rows: nothing past them to draw.
        {100 + 200 * 50 - 500, 179, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "contentY " << c.contentY);
        flick->setProperty("contentY", c.contentY);
        EXPECT_EQ(drawnRows(repeater), range(c.first, c.end));
        EXPECT_EQ(cull->drawnRange(), std::make_pair(c.first, c.end));
    }

    // A new page of rows below, then a taller first row: every row moves down by 500 and the
    // pass after the change draws those in reach now.
    flick->setProperty("contentY", 5000);
    flick->setProperty("rows", 250);
    EXPECT_TRUE(drawnBecomes(repeater, range(87, 119))) << drawnRows(repeater).value(0) << " first drawn";
    flick->setProperty("firstHeight", 550);
    EXPECT_TRUE(drawnBecomes(repeater, range(77, 109))) << drawnRows(repeater).value(0) << " first drawn";

    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Rows a list fades in as they come (its add transition writes their opacity) are left out
// again once the fade is over, when they lie beyond reach.
TEST_F(RowsInViewTest, RowsFadedInBeyondReachAreLeftOutAfterwards)
{
    WarningCollector warnings;
    QmlScene s(listOfRows(100, "    add: Transition { NumberAnimation { property: \"opacity\"; from: 0; to: 1; duration: 100 } }\n"),
               QSize(200, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *flick = s.root;
    auto *repeater = flick->findChild<QQuickItem *>(QStringLiteral("repeater"));
    ASSERT_TRUE(repeater);
    s.settle(5);
    flick->setProperty("contentY", 2000);
    flick->setProperty("rows", 200);
    // Tops from 50 i: bottoms at or past 1500, tops up to 3000.
    const QList<int> reach = range(29, 61);
    QTest::qWait(300); // the fade is over
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnRows(repeater) == reach; }, 3000))
        << "drawn: " << drawnRows(repeater).size() << " rows from " << drawnRows(repeater).value(0);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A list of sections, each of rows: the sections near the view are drawn, and within them only
// their rows near it, also in a section as long as many views.
TEST_F(RowsInViewTest, SectionsAndTheirRowsAreDrawnNearTheViewOnly)
{
    WarningCollector warnings;
    // Five sections of 10, 100, 10, 10 and 10 rows of 50.
    QmlScene s("import QtQuick\nimport Ondrava.Kit\n"
               "Flickable {\n"
               "  id: view; width: 200; height: 500; contentHeight: list.height\n"
               "  RowsInView { flick: view; repeater: sections }\n"
               "  Column {\n"
               "    id: list; width: 200\n"
               "    Repeater { id: sections; objectName: \"sections\"; model: [10, 100, 10, 10, 10]\n"
               "      delegate: Column {\n"
               "        required property int modelData\n"
               "        width: 200\n"
               "        RowsInView { flick: view; repeater: rows }\n"
               "        Repeater { id: rows; objectName: \"rows\"; model: modelData\n"
               "          delegate: Rectangle { width: 200; height: 50 } }\n"
               "      }\n"
               "    }\n"
               "  }\n"
               "}\n",
               QSize(200, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *flick = s.root;
    auto *sections = flick->findChild<QQuickItem *>(QStringLiteral("sections"));
    ASSERT_TRUE(sections);
    const auto rowsOf = [&](int section) {
        QQuickItem *item = repeaterItem(sections, section);
        return item ? item->findChild<QQuickItem *>(QStringLiteral("rows")) : nullptr;
    };
    // Laid out: the sections end at 500 + 5000 + 1500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flick->property("contentHeight").toReal() == 7000; }, 3000));
    // The long section runs from 500 to 5500; seen from 2500, the reach is 2000 to 3500.
    flick->setProperty("contentY", 2500);
    EXPECT_TRUE(drawnBecomes(sections, QList<int>{1}));
    EXPECT_TRUE(drawnBecomes(rowsOf(1), range(29, 61)));
    // Down to the last sections, which start at 5500, 6000 and 6500 (the reach 6000 to 7500),
    // then back up to the first: the long section's rows are judged again as it comes back.
    flick->setProperty("contentY", 6500);
    EXPECT_TRUE(drawnBecomes(sections, range(2, 5)));
    EXPECT_TRUE(drawnBecomes(rowsOf(3), range(0, 10)));
    flick->setProperty("contentY", 0);
    EXPECT_TRUE(drawnBecomes(sections, range(0, 2)));
    EXPECT_TRUE(drawnBecomes(rowsOf(0), range(0, 10)));
    EXPECT_TRUE(drawnBecomes(rowsOf(1), range(0, 11)));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A repeater keeps the item of a row its model moves: one moved from beyond reach into the
// view is drawn there.
TEST_F(RowsInViewTest, ARowMovedIntoTheViewIsDrawn)
{
    WarningCollector warnings;
    KeyedRowsModel rows(QStringLiteral("id"));
    QVariantList list;
    for (int i = 0; i < 100; ++i)
        list << QVariantMap{{QStringLiteral("id"), i}};
    rows.setRows(list);
    QmlScene s(listOfRows(0, "", "flick.source"), QSize(200, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *flick = s.root;
    auto *repeater = flick->findChild<QQuickItem *>(QStringLiteral("repeater"));
    ASSERT_TRUE(repeater);
    flick->setProperty("source", QVariant::fromValue<QObject *>(&rows));
    // Tops from 50 i, up to 1000.
    ASSERT_TRUE(drawnBecomes(repeater, range(0, 21))) << drawnRows(repeater).size() << " drawn";
    // The pass the list makes once its rows' transitions are over is done.
    QTest::qWait(500);
    QQuickItem *last = repeaterItem(repeater, 99);

    // A new row first: the last row's item takes it, as no other row is gone.
    list.removeLast();
    list.prepend(QVariantMap{{QStringLiteral("id"), 1000}});
    rows.replaceRowsInPlace(list);
    EXPECT_EQ(repeaterItem(repeater, 0), last);
    EXPECT_TRUE(drawnBecomes(repeater, range(0, 21))) << "first drawn: " << drawnRows(repeater).value(0);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
