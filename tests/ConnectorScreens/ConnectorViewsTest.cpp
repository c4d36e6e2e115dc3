#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class ConnectorViewsTest : public OndravaTest
{
};

TEST_F(ConnectorViewsTest, CalendarTagLoadsWithoutWarnings)
{
    WarningCollector warnings;
    OffscreenScene scene(R"(
import QtQuick
import Ondrava.Connectors
CalendarTag { objectName: "tag"; text: "中国 · 春节放假" }
)",
                         QUrl("qrc:/connector-views-test.qml"), {}, QSize(300, 100));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    EXPECT_GT(scene.root->implicitWidth(), 20);
    scene.settle();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
