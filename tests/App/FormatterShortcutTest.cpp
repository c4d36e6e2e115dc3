/*
 * Runs the application over an in-memory store, opens the formatter screen and gives its input
 * field the keyboard, then presses Ctrl+2 and Ctrl+3. The formatter's mode has to follow each key
 * while the sidebar's selection stays put. The order matters: keys go out only after the field is
 * confirmed to hold the focus.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "FindItem.h"
#include "FormatterModel.h"
#include "InMemoryAppTest.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class FormatterShortcutTest : public InMemoryAppTest
{
};

} // namespace

// In the main window Ctrl+1–4 also open the tabs; with the keyboard in the formatter they pick its modes.
TEST_F(FormatterShortcutTest, ModeKeysWinWhileTheFormatterHasTheKeyboard)
{
    // Outlives the inner block, so messages logged while the application is torn down are still
    // collected before the final check.
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        FormatterModel &formatter = app.container().formatter();
        SidebarNavigation &navigation = *app.screens().sidebarNavigation();

        navigation.openItem(QStringLiteral("formatter"));
        QQuickItem *input = nullptr;
        // The assignment inside the condition keeps the item from the successful lookup for the
        // steps below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (input = findItem(window->contentItem(), "formatter-input")); }, 2000));
        input->forceActiveFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 2000));

        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(formatter.property("mode").toString(), QStringLiteral("minify"));
        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
        EXPECT_EQ(formatter.property("mode").toString(), QStringLiteral("toYAML"));
        // A key taken by the window's tab shortcuts instead would have moved this selection.
        EXPECT_EQ(navigation.selectionRaw(), QStringLiteral("formatter"));

        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
