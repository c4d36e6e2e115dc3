#include "KitTestSupport.h"

#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

QByteArray scene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nItem {\nwidth: 480; height: 800\n" + body + "\n}\n";
}

} // namespace

class JoinViewsTest : public OndravaTest
{
};

// The label joins title and detail with "，" (an empty detail still counts); the inline form
// has none of its own. The ring's width steps at 18 and 30.
TEST_F(JoinViewsTest, LoadingStateLabelsAndRingWidths)
{
    WarningCollector warnings;
    QmlScene s(scene("Column { width: parent.width\n"
                     "LoadingState { objectName: \"card\"; title: \"正在加入\"; detail: \"\" }\n"
                     "LoadingState { objectName: \"row\"; size: \"row\"; title: \"正在同步…\"; detail: \"3/9\" }\n"
                     "LoadingState { objectName: \"inline\"; size: \"inline\"; title: \"正在移除…\" }\n"
                     "Spinner { objectName: \"s17\"; size: 17.9 }\n"
                     "Spinner { objectName: \"s18\"; size: 18 }\n"
                     "Spinner { objectName: \"s30\"; size: 30 } }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    s.settle(40);
    EXPECT_EQ(s.find(u"card"_qs)->property("label").toString(), QStringLiteral("正在加入，"));
    EXPECT_EQ(s.find(u"row"_qs)->property("label").toString(), QStringLiteral("正在同步…，3/9"));
    EXPECT_EQ(s.find(u"inline"_qs)->property("label").toString(), QStringLiteral("正在移除…"));
    EXPECT_GT(s.find(u"card"_qs)->height(), s.find(u"row"_qs)->height());
    EXPECT_GE(s.find(u"row"_qs)->height(), 56);
    EXPECT_DOUBLE_EQ(s.find(u"s17"_qs)->property("lineWidth").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(s.find(u"s18"_qs)->property("lineWidth").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(s.find(u"s30"_qs)->property("lineWidth").toDouble(), 3.5);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Both carry "join-wait-more": the primary full-width one in the card, the plain one in the line.
TEST_F(JoinViewsTest, WaitFailedAndQuietRetryAnswerTheirButtons)
{
    WarningCollector warnings;
    QmlScene s(scene("property int retries: 0\nproperty int closes: 0\nColumn { width: parent.width\n"
                     "WaitFailedState { title: \"还没加入\"; onRetry: retries += 1; onClose: closes += 1 }\n"
                     "QuietRetry { text: \"等了很久\"; onRetry: retries += 10 }\n"
                     "JoinedState { detail: \"这台设备已加入同步圈\" } }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    s.settle(40);
    QQuickItem *card = s.find(u"wait-failed"_qs);
    QQuickItem *line = s.find(u"quiet-retry"_qs);
    ASSERT_TRUE(card && line);
    QList<QQuickItem *> more;
    for (QQuickItem *item : {card, line})
        for (QQuickItem *child : item->findChildren<QQuickItem *>(u"join-wait-more"_qs))
            more << child;
    ASSERT_EQ(more.size(), 2);
    EXPECT_TRUE(more[0]->property("primary").toBool());
    EXPECT_FALSE(more[1]->property("primary").toBool());
    EXPECT_GT(more[0]->width(), more[1]->width());
    QMetaObject::invokeMethod(more[0], "press");
    QMetaObject::invokeMethod(more[1], "press");
    QMetaObject::invokeMethod(card->findChild<QQuickItem *>(u"join-wait-close"_qs), "press");
    EXPECT_EQ(s.root->property("retries").toInt(), 11);
    EXPECT_EQ(s.root->property("closes").toInt(), 1);
    ASSERT_TRUE(s.find(u"joined"_qs));
    s.settle(600);
    EXPECT_NEAR(s.find(u"joined"_qs)->property("pop").toDouble(), 1.0, 0.05);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
