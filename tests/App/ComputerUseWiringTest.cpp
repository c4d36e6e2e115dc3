// What a computer-use run asks of the windows reaches the application's heads-up panel and its
// permissions window.
#include "AXDriver.h"
#include "AppCatalog.h"
#include "AppContainer.h"
#include "AppScreens.h"
#include "CUHUDPanel.h"
#include "ComputerUseTools.h"
#include "Eventually.h"
#include "InMemoryAppTest.h"
#include "OndravaApplication.h"
#include "PermissionsWindow.h"
#include "QmlTestHelpers.h"

#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

class ComputerUseWiringTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(ComputerUseWiringTest, ARunsPanelAndPermissionsRequestsReachTheWindows)
{
    // Declared outside the inner block, so the check at the end also covers warnings raised while
    // the application is torn down.
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        // The container was moved into the application, so from here on it is reached through
        // app.container().
        ComputerUseToolDeps &services = app.container().computerUse();
        ASSERT_TRUE(services.panel);
        CUHUDPanel &panel = app.screens().computerUsePanel();

        CUPlan plan;
        plan.goal = QStringLiteral("新建一篇文稿");
        plan.steps = QStringList{QStringLiteral("新建")};
        ComputerUseSession::Deps run;
        run.driver = std::make_shared<NullUIDriver>();
        auto session = std::make_shared<ComputerUseSession>(plan, 1, run);
        services.panel->show(session);
        // The request went through the container's service, yet the application's own panel holds
        // this very session: the two are connected.
        EXPECT_EQ(panel.session(), session.get());
        // Nothing lies under the panel there: the move is done at once.
        QCoro::waitFor(services.panel->moveAway(QPointF(-50, -50)));
        services.panel->hideLater(30);
        // Read straight after the call, while the delayed hide is still outstanding. The explicit
        // hide() that follows spares the test the wait.
        EXPECT_TRUE(panel.hidePending());
        panel.hide();

        services.windows->openPermissions();
        // The window is dereferenced on the next lines, so its absence has to end the test here.
        ASSERT_TRUE(app.permissionsWindow().window());
        EXPECT_TRUE(app.permissionsWindow().window()->isVisible());
        app.permissionsWindow().window()->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The desktop driver is made over the launcher's catalogue, so a plan opens applications by the
// names the catalogue knows.
TEST_F(ComputerUseWiringTest, TheDriverIsMadeOverTheInstalledApplications)
{
    QTemporaryDir folder;
    QFile entry(folder.filePath("org.example.Notes.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=便笺\nExec=true\n");
    // Closing writes the buffered entry to disk; the catalogue could otherwise read an empty or
    // partial file.
    entry.close();

    // Declared before the container and captured by reference, so it outlives the container that
    // calls the factory.
    AXDriver::Options given;
    AppContainer::Deps environment;
    environment.applicationFolders = {folder.path()};
    environment.makeUIDriver = [&given](AXDriver::Options options) {
        given = std::move(options);
        return std::make_shared<NullUIDriver>();
    };
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    // Filled only by the factory above, so this also proves that building the container asked for
    // a driver.
    ASSERT_TRUE(given.catalogue);
    container->appCatalog().startQuery();
    // The query may finish later, so the count is polled. The function in `given` was handed over
    // before the query and is called after it, which shows that it reads the catalogue's current
    // content and not a copy from construction.
    ASSERT_EVENTUALLY(container->appCatalog().count() == 1);
    const QList<CUAppEntry> entries = given.catalogue();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().desktopId, QStringLiteral("org.example.Notes.desktop"));
    // The name shown to the user, 便笺, leads back to the id org.example.Notes.desktop.
    EXPECT_EQ(AXDriver::resolveApp(entries, QStringLiteral("便笺"))->desktopId, entries.first().desktopId);
}
