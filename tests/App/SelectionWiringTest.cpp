// The desktop the container is handed is the one quick ask, autofill and the clipboard history read.
#include "AppContainer.h"
#include "AppScreens.h"
#include "AutoFillController.h"
#include "ClipboardAccess.h"
#include "ClipboardStore.h"
#include "Eventually.h"
#include "FakeAccessibleDesktop.h"
#include "InMemoryAppTest.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "QuickAskController.h"
#include "SelectionCapture.h"
#include "TestClipboard.h"

#include <QMimeData>

namespace {

class SelectionWiringTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(SelectionWiringTest, QuickAskAndAutoFillReadTheContainersDesktop)
{
    WarningCollector warnings;
    auto field = std::make_shared<FakeField>();
    field->texts.insert(QStringLiteral("AXSelectedText"), QStringLiteral("合同第三条"));
    auto accessibility = std::make_shared<FakeAccessibility>();
    accessibility->focused = field;
    auto input = std::make_shared<FakeInput>();
    auto clipboard = std::make_shared<TestClipboard>();
    AppContainer::Deps deps;
    deps.selection = std::make_shared<SelectionCapture>(accessibility, input);
    deps.clipboard = clipboard;
    auto container = inMemoryContainer(deps);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->selection(), deps.selection);
    {
        OndravaApplication app(std::move(container), nullptr);

        QuickAskController &quick = app.quickAsk();
        quick.toggle();
        ASSERT_EVENTUALLY(!quick.capturing() && quick.context().text.has_value());
        EXPECT_EQ(quick.context().appName, QStringLiteral("Gedit"));
        EXPECT_EQ(quick.context().text, QStringLiteral("合同第三条"));
        quick.toggle();

        // The panel says it will copy only where its delivery would: here the desktop reaches the
        // field although the accessibility switch reads as off.
        AutoFillController &fill = app.screens().autoFill();
        fill.show(true);
        EXPECT_EQ(fill.targetApp(), QStringLiteral("Gedit"));
        EXPECT_TRUE(fill.trusted());
        EXPECT_EQ(fill.trusted(), FieldInserter(*deps.selection).trusted());
        fill.hide();
        accessibility->available = false;
        fill.show(true);
        EXPECT_FALSE(fill.trusted());
        fill.hide();
        accessibility->available = true;

        // The history names the application in front, and skips what the program's own copies
        // put there while they hold it off.
        ClipboardStore &history = app.container().clipboardHistory();
        clipboard->copyText(QStringLiteral("一段摘抄"));
        history.poll();
        ASSERT_EQ(history.count(), 1);
        EXPECT_EQ(history.items().first().sourceApp, QStringLiteral("Gedit"));
        deps.selection->holdClipboardHistory(60);
        clipboard->copyText(QStringLiteral("粘贴用的副本"));
        history.poll();
        EXPECT_EQ(history.count(), 1);
    }
    EXPECT_TRUE(noWarnings(warnings));
}
