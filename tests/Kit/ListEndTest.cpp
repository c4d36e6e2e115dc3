#include "KitTestSupport.h"

#include "TestEnvironment.h"

#include <QQuickItem>

#include <gtest/gtest.h>

class ListEndTest : public OndravaTest
{
};

// Rows made away from the first move where the list's content starts: the end is judged from
// there and past the bottom margin, where the last row and the margin below it fill the view.
TEST_F(ListEndTest, TheEndCountsTheOriginAndTheBottomMargin)
{
    WarningCollector warnings;
    // Short rows above tall ones: the rows made at the end place the start by their size.
    QmlScene s("import QtQuick\nimport Ondrava.Kit\n"
               "ListView {\n"
               "  id: view; width: 200; height: 300; topMargin: 10; bottomMargin: 16; spacing: 4\n"
               "  model: 100\n"
               "  delegate: Rectangle { width: 200; height: index < 60 ? 10 : 80 }\n"
               "  function near(slack) { return ListEnd.nearEnd(view, slack) }\n"
               "  function endY() { return ListEnd.endY(view) }\n"
               "}\n",
               QSize(200, 300));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *list = s.root;
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    s.settle(20);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    s.settle(20);
    ASSERT_GT(std::abs(real("originY")), 100);

    // The end as the rows show it: the last row and the bottom margin below it fill the view.
    QQuickItem *last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, 99));
    ASSERT_TRUE(last);
    const qreal end = last->y() + last->height() + real("bottomMargin") - list->height();
    QVariant endY;
    QMetaObject::invokeMethod(list, "endY", Q_RETURN_ARG(QVariant, endY));
    EXPECT_NEAR(endY.toReal(), end, 0.5) << "originY " << real("originY");

    const struct
    {
        qreal aboveEnd;
        qreal slack;
        bool near;
    } cases[] = {
        {0, 0, true},
        {1, 0, false},
        {30, 40, true},
        {40, 40, true},
        {41, 40, false},
        // Above the end by the bottom margin only: the last row shows, yet the end is further.
        {16, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "above " << c.aboveEnd << " slack " << c.slack);
        list->setProperty("contentY", end - c.aboveEnd);
        QVariant near;
        QMetaObject::invokeMethod(list, "near", Q_RETURN_ARG(QVariant, near), Q_ARG(QVariant, c.slack));
        EXPECT_EQ(near.toBool(), c.near);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
