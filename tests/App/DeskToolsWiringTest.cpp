#include "AppContainer.h"
#include "Appearance.h"
#include "CalculatorModel.h"
#include "DataStore.h"
#include "MacAppDelegate.h"
#include "MacNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaMacApp.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

class DeskToolsWiringTest : public OndravaTest
{
};

} // namespace

// The desk tools are sidebar screens over the container's one model each, in both schemes,
// and a tool hands its work to the chat.
TEST_F(DeskToolsWiringTest, SidebarShowsTheToolsOverTheSharedModels)
{
    WarningCollector warnings;
    {
        QString error;
        auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
        ASSERT_TRUE(container);
        OndravaMacApp app(std::move(container), nullptr);
        QQuickWindow *window = mainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasVisibleMainWindow(); }, 2000));

        QStringList offered;
        for (int row = 0; row < app.shell().sidebar().rowCount(); ++row)
            offered << app.shell().sidebar().data(app.shell().sidebar().index(row), SidebarModel::RawRole).toString();
        EXPECT_TRUE(offered.contains(QStringLiteral("calculator")));

        CalculatorModel &calculator = app.container().calculator();
        calculator.setInput(QStringLiteral("6*7"));
        for (const bool dark : {false, true}) {
            Appearance::shared().apply(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            app.shell().mac().openItem(QStringLiteral("calculator"));
            QQuickItem *view = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (view = findNamed(window->contentItem(), "calculator-view")); }, 2000));
            EXPECT_EQ(findNamed(view, "calc-result")->property("text").toString(), QStringLiteral("= 42"));
            EXPECT_FALSE(findNamed(view, "tool-close")->isVisible());
            app.shell().mac().openItem(QStringLiteral("inbox"));
        }

        Appearance::shared().apply(QStringLiteral("system"));

        // The hotkey's floating panel shows the same model, with its close button.
        ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("calculator"));
        ASSERT_TRUE(panel);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
        QQuickItem *floating = panel->panel()->view();
        ASSERT_TRUE(floating);
        EXPECT_EQ(floating->objectName(), QStringLiteral("calculator-view"));
        EXPECT_EQ(findNamed(floating, "calc-result")->property("text").toString(), QStringLiteral("= 42"));
        EXPECT_TRUE(findNamed(floating, "tool-close")->isVisible());
        QMetaObject::invokeMethod(floating, "closeRequested");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 2000));
        calculator.askAssistant();
        EXPECT_TRUE(app.shell().navigator().chatPresented());
        window->close();
    }
    QStringList found = warnings.warnings();
    found.removeAll(QStringLiteral("This plugin does not support raise()"));
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
