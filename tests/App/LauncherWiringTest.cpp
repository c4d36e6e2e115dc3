/*
 * Runs the whole application on an in-memory container and follows two paths through it: from the
 * launcher hotkey's action through panel, model and catalogue to a recorded launch, and from the
 * search command to the sheet's text field. Replacement services have to go into the Deps before
 * the container is made, since the application takes the container over. Each test keeps the
 * application in an inner scope, so warnings raised while it is torn down are collected before the
 * last check reads them.
 */
#include "AppScreens.h"
#include "AmbientMotion.h"
#include "AppCatalog.h"
#include "AppContainer.h"
#include "DesktopApplications.h"
#include "Eventually.h"
#include "FindItem.h"
#include "HotkeyFeature.h"
#include "LauncherModel.h"
#include "AppCommands.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "AppDelegate.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"
#include "RecordingLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class LauncherWiringTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(LauncherWiringTest, TheHotkeyOpensTheLauncherOverTheCatalogueAndALaunchClosesIt)
{
    QTemporaryDir folder;
    QFile entry(folder.filePath("wechat.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The query typed later, wx, is the pinyin initials of 微信 (wei xin) and is found neither in
    // this text nor in the name wechat.desktop.
    entry.write("[Desktop Entry]\nType=Application\nName=微信\nExec=true\n");
    entry.close();

    auto launcher = std::make_shared<RecordingLauncher>();
    AppContainer::Deps environment;
    environment.applicationLauncher = launcher;
    environment.applicationFolders = {folder.path()};
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    WarningCollector warnings;
    {
        OndravaApplication app(std::move(container), nullptr);
        // The action is fetched by feature id and called directly, so the test presses no key
        // combination.
        const auto action = app.container().hotkeyState().action(QStringLiteral("launcher"));
        ASSERT_TRUE(action);
        action();
        ASSERT_EVENTUALLY(app.launcherPanel().isVisible());
        // The backdrops of the windows it covers hold still while it shows.
        EXPECT_TRUE(AmbientMotion::shared()->suspended());
        // The catalogue fills some time after the panel shows. The results are read right after
        // the query is set, so the entry has to be there first.
        ASSERT_EVENTUALLY(app.container().appCatalog().count() == 1);
        app.launcher().setQuery(QStringLiteral("wx"));
        ASSERT_EQ(app.launcher().items().size(), 1);
        app.launcher().activate();
        EXPECT_EQ(launcher->launches, QStringList{folder.filePath("wechat.desktop")});
        // Checked without waiting: the panel must be hidden and the backdrops released by the time
        // activate() returns.
        EXPECT_FALSE(app.launcherPanel().isVisible());
        EXPECT_FALSE(AmbientMotion::shared()->suspended());

        // Opened again, Return at once starts the application launched last, from the recent row.
        action();
        ASSERT_EVENTUALLY(app.launcherPanel().isVisible());
        QQuickWindow *panel = app.launcherPanel().panel();
        ASSERT_TRUE(panel);
        // A key sent to a window goes to the item with active focus, so Return would reach nothing
        // before there is one.
        ASSERT_EVENTUALLY(panel->activeFocusItem() != nullptr);
        ASSERT_EQ(app.launcher().recent().size(), 1);
        QTest::keyClick(panel, Qt::Key_Return);
        // Two copies of the same path: one launch from the query, one from Return.
        EXPECT_EQ(launcher->launches, QStringList(2, folder.filePath("wechat.desktop")));
        EXPECT_FALSE(app.launcherPanel().isVisible());
    }
    EXPECT_TRUE(noWarnings(warnings));
}

TEST_F(LauncherWiringTest, SearchCommandOpensTheGlobalSearchSheetFromAnEmptyQuery)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    WarningCollector warnings;
    {
        OndravaApplication app(std::move(container), nullptr);
        ASSERT_TRUE(app.commands().canSearch());
        app.commands().search();
        ASSERT_TRUE(app.screens().sidebarNavigation()->searching());
        QQuickWindow *window = app.mainWindow();
        ASSERT_TRUE(window);
        ASSERT_EVENTUALLY(findItem(window->contentItem(), QStringLiteral("search-field")));
        QQuickItem *field = findItem(window->contentItem(), QStringLiteral("search-field"));
        field->setProperty("text", QStringLiteral("hz"));
        // Setting text from code does not emit textEdited in Qt Quick, so the signal is raised by
        // hand to pass for typing.
        QMetaObject::invokeMethod(field, "textEdited");
        app.screens().sidebarNavigation()->setSearching(false);
        app.commands().search();
        // Looked up again, because an item found before the sheet closed may be gone by now.
        ASSERT_EVENTUALLY(findItem(window->contentItem(), QStringLiteral("search-field")));
        EXPECT_TRUE(findItem(window->contentItem(), QStringLiteral("search-field"))->property("text").toString().isEmpty());
    }
    EXPECT_TRUE(noWarnings(warnings));
}
