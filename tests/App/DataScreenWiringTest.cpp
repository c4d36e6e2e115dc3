/*
 * Opens the main window over an in-memory container, sends the navigator to the data route and
 * checks that the data screen appears with its export control and header, without warnings along
 * the way.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "AppDelegate.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "FindItem.h"
#include "InMemoryAppTest.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class DataScreenWiringTest : public InMemoryAppTest
{
};

} // namespace

// The settings' "数据" route opens the data screen in the window, over the container's store.
TEST_F(DataScreenWiringTest, TheDataRouteOpensTheDataScreen)
{
    // The header is compared with Chinese text below, so the language is fixed before any of the
    // interface is built.
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        Navigator &nav = *app.screens().navigator();
        EXPECT_TRUE(nav.canShow(Route::Case::data));
        nav.goTo(QStringLiteral("data"), 0);
        // The screen need not be there when goTo returns; the wait turns the event loop until its
        // export control is visible, for 2 s at most.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return findVisibleItem(window->contentItem(), QStringLiteral("backup-export")) != nullptr; }, 2000));
        EXPECT_TRUE(findVisibleItem(window->contentItem(), QStringLiteral("data-header"))
                        ->property("text")
                        .toString()
                        .startsWith(QStringLiteral("所有数据只保存在这台")));
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
