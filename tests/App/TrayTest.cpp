// The tray dashboard, its menu and the desktop settings page in the running application.
#include "AppScreens.h"
#include "AccessibilityBus.h"
#include "AppContainer.h"
#include "HotkeyFeature.h"
#include "HotkeyRegistrar.h"
#include "AppDelegate.h"
#include "DesktopPermissions.h"
#include "PermissionsWindow.h"
#include "TrayPanelController.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "QuickAskController.h"
#include "InMemoryAppTest.h"
#include "TakingHotkeyRegistrar.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include "Eventually.h"

namespace {
class TrayTest : public InMemoryAppTest
{
};
} // namespace

TEST_F(TrayTest, PanelMenuSettingsPageAndPermissionsWindowAreWired)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);

        // The hotkey of the tray feature toggles the panel; with no tray it floats as the
        // "menubar" tool panel, one tool panel among the others.
        const auto feature = app.container().hotkeyState().action(QStringLiteral("menuBar"));
        ASSERT_TRUE(feature);
        feature();
        ToolPanelController *floating = ToolPanelController::byId(QStringLiteral("menubar"));
        ASSERT_TRUE(floating && floating->panel());
        EXPECT_TRUE(floating->isVisible());
        EXPECT_EQ(app.trayPanel().window(), nullptr);
        QQuickItem *view = floating->panel()->view();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->objectName(), QStringLiteral("menubar-tool"));
        EXPECT_EQ(view->property("content").value<QObject *>(), app.trayPanel().content());
        ASSERT_EVENTUALLY(view->findChild<QQuickItem *>(QStringLiteral("menubar-dashboard")) != nullptr);
        EXPECT_TRUE(app.trayPanel().panelVisible());
        feature();
        EXPECT_FALSE(floating->isVisible());
        EXPECT_FALSE(app.trayPanel().panelVisible());
        // Another tool panel takes its place.
        feature();
        ToolPanelController::byId(QStringLiteral("calculator"))->show();
        EXPECT_FALSE(app.trayPanel().panelVisible());
        ToolPanelController::byId(QStringLiteral("calculator"))->close(false);

        // "设置" of the dashboard opens the settings. (The tray menu needs a widget application
        // and a tray, which the tests do not have.)
        QSignalSpy settings(&app.screens(), &AppScreens::settingsRequested);
        app.trayPanel().content()->openSettings();
        EXPECT_EQ(settings.count(), 1);

        // The settings home carries the desktop group with its rows.
        QQuickWindow *main = app.mainWindow();
        ASSERT_TRUE(main);
        ASSERT_EVENTUALLY(main->findChild<QQuickItem *>(QStringLiteral("settings-home")) != nullptr);
        ASSERT_EVENTUALLY(main->findChild<QQuickItem *>(QStringLiteral("mac-settings-rows")) != nullptr);
        ASSERT_EVENTUALLY(main->findChild<QQuickItem *>(QStringLiteral("appearance-picker")) != nullptr);

        // The quick ask panel asks for the permissions through the application's one window.
        app.quickAsk().openPermissions();
        ASSERT_TRUE(app.permissionsWindow().window());
        EXPECT_TRUE(app.permissionsWindow().window()->isVisible());
        EXPECT_TRUE(app.permissions().polling());
    }
    EXPECT_TRUE(noWarnings(warnings));
}

namespace {

class SwitchedOnBus : public AccessibilityBus
{
public:
    bool isEnabled() override { return true; }
    void requestEnable() override {}
};

} // namespace

TEST_F(TrayTest, KeyGrabsAndPermissionRowsUseTheDesktopServicesHandedIn)
{
    auto registrar = std::make_shared<TakingHotkeyRegistrar>();
    AppContainer::Deps environment;
    environment.hotkeys = registrar;
    environment.accessibility = std::make_shared<SwitchedOnBus>();
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    {
        OndravaApplication app(std::move(container), nullptr);
        ASSERT_EVENTUALLY(registrar->held.contains(QStringLiteral("menuBar")));
        EXPECT_EQ(app.permissions().state(DesktopPermission::accessibility), PermissionState::granted);
    }
    // Gone with the application: nothing but this test holds the desktop's grabs any more.
    environment.hotkeys.reset();
    EXPECT_EQ(registrar.use_count(), 1);

    // Without them the application grabs nothing and reads the bus as off.
    auto bare = inMemoryContainer();
    ASSERT_TRUE(bare);
    OndravaApplication app(std::move(bare), nullptr);
    EXPECT_EQ(app.container().hotkeyState().registrar(), nullptr);
    EXPECT_NE(app.permissions().state(DesktopPermission::accessibility), PermissionState::granted);
}
