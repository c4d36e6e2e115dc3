/*
 * Runs the whole application over an in-memory container and checks that its sidebar and its
 * screens agree. The first test goes from the sidebar to the window: it opens an entry, then looks
 * for an item of that screen. The second goes the other way, from a screen model or the navigator
 * back to the sidebar's selection, and needs no shown window.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "FindItem.h"
#include "AppDelegate.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "HomeScreenModel.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class TabScreensWiringTest : public InMemoryAppTest
{
};

} // namespace

// The inbox, explore and me entries are offered in the sidebar and open their screens.
TEST_F(TabScreensWiringTest, SidebarOpensTheTabScreens)
{
    // Declared outside the block so that it outlives the application: warnings raised while the
    // window and its screens are torn down count too.
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);

        const QStringList offered = sidebarEntries(app);
        for (const char *entry : {"inbox", "explore", "me"})
            EXPECT_TRUE(offered.contains(QLatin1String(entry))) << entry;

        const QList<std::pair<const char *, const char *>> screens = {
            {"explore", "explore-prompt-0"}, {"inbox", "inbox-mark-all-read"}, {"me", "me-header"}};
        for (const auto &[entry, marker] : screens) {
            app.screens().sidebarNavigation()->openItem(QLatin1String(entry));
            // Polled, as the screen's item need not exist when openItem returns; a missing one
            // fails its own entry and the loop goes on.
            EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(window->contentItem(), QLatin1String(marker)); }, 2000))
                << entry;
        }
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A screen's tab switch opens its sidebar entry; the chat tab shows the chat beside it.
TEST_F(TabScreensWiringTest, TabSwitchesReachTheSidebar)
{
    OndravaApplication app(inMemoryContainer(), nullptr);
    SidebarNavigation &sidebar = *app.screens().sidebarNavigation();
    Navigator &nav = *app.screens().navigator();
    app.screens().homeModel()->manageCards();
    EXPECT_EQ(sidebar.selection(), SidebarItem::explore);
    nav.switchTab(AppTab::me);
    EXPECT_EQ(sidebar.selection(), SidebarItem::me);
    // Chat is no selection of its own: the entry chosen just before, me, must survive the switch.
    nav.switchTab(AppTab::chat);
    EXPECT_TRUE(nav.chatPresented());
    EXPECT_EQ(sidebar.selection(), SidebarItem::me);
}
