#include "AppContainer.h"
#include "DataStore.h"
#include "FindItem.h"
#include "MacAppDelegate.h"
#include "MacNavigation.h"
#include "MainWindowShell.h"
#include "OndravaMacApp.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class TabScreensWiringTest : public OndravaTest
{
};

} // namespace

// The inbox, explore and me entries are offered in the sidebar and open their screens.
TEST_F(TabScreensWiringTest, SidebarOpensTheTabScreens)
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
        for (const char *entry : {"inbox", "explore", "me"})
            EXPECT_TRUE(offered.contains(QLatin1String(entry))) << entry;

        const QList<std::pair<const char *, const char *>> screens = {
            {"explore", "explore-prompt-0"}, {"inbox", "inbox-mark-all-read"}, {"me", "me-header"}};
        for (const auto &[entry, marker] : screens) {
            app.shell().mac().openItem(QLatin1String(entry));
            EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(window->contentItem(), QLatin1String(marker)); }, 2000))
                << entry;
        }
        window->close();
    }
    QStringList found = warnings.warnings();
    found.removeAll(QStringLiteral("This plugin does not support raise()"));
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
