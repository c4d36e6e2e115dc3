#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("AppCommands.h")
Q_MOC_INCLUDE("Appearance.h")
Q_MOC_INCLUDE("AssistSettingsModel.h")
Q_MOC_INCLUDE("CalculatorModel.h")
Q_MOC_INCLUDE("CalendarServices.h")
Q_MOC_INCLUDE("ChatViewModel.h")
Q_MOC_INCLUDE("ClipboardStore.h")
Q_MOC_INCLUDE("CloudAccount.h")
Q_MOC_INCLUDE("ComputerUseSettings.h")
Q_MOC_INCLUDE("ConnectorScreens.h")
// Before the data screen, whose pointer to it needs the whole type.
Q_MOC_INCLUDE("BackupServices.h")
Q_MOC_INCLUDE("DataScreenModel.h")
Q_MOC_INCLUDE("DesktopPermissions.h")
Q_MOC_INCLUDE("DownloadsWatcher.h")
Q_MOC_INCLUDE("ExploreScreenModel.h")
Q_MOC_INCLUDE("FamilyHomeScreens.h")
Q_MOC_INCLUDE("FamilyScreens.h")
Q_MOC_INCLUDE("FilingSheets.h")
Q_MOC_INCLUDE("FormatterModel.h")
Q_MOC_INCLUDE("GlobalSearchModel.h")
Q_MOC_INCLUDE("GoalsScreenModel.h")
Q_MOC_INCLUDE("HomeScreenModel.h")
Q_MOC_INCLUDE("InboxScreenModel.h")
Q_MOC_INCLUDE("MarkdownModel.h")
Q_MOC_INCLUDE("MeScreenModel.h")
Q_MOC_INCLUDE("ModelServices.h")
Q_MOC_INCLUDE("Navigator.h")
Q_MOC_INCLUDE("PlanScreenServices.h")
Q_MOC_INCLUDE("RecordScreens.h")
Q_MOC_INCLUDE("RootLayout.h")
Q_MOC_INCLUDE("ServiceSettings.h")
Q_MOC_INCLUDE("SettingsModel.h")
Q_MOC_INCLUDE("SettingsScreens.h")
Q_MOC_INCLUDE("SidebarNavigation.h")
Q_MOC_INCLUDE("SyncScreens.h")
Q_MOC_INCLUDE("UpdateAlert.h")
Q_MOC_INCLUDE("UserPreferences.h")
Q_MOC_INCLUDE("VaultScreens.h")

class AppCommands;
class AppContainer;
class AppDelegate;
class Appearance;
class AssistSettingsModel;
class AutoFillController;
class CalculatorModel;
class CalendarServices;
class ChatViewModel;
class ClipboardStore;
class CloudAccount;
class ComputerUseSettings;
class ConnectorScreens;
class CUHUDPanel;
class DataScreenModel;
class DownloadsWatcher;
class ExploreScreenModel;
class FamilyHomeScreens;
class FamilyScreenEngine;
class FamilyScreens;
class FieldWatcher;
class FilingSheets;
class FormatterModel;
class GlobalSearchModel;
class GoalsScreenModel;
class HomeScreenModel;
class InboxScreenModel;
class JustJoined;
class LauncherModel;
class MarkdownModel;
class MeScreenModel;
class ModelServices;
class Navigator;
class PermissionProbe;
class PermissionsMonitor;
class OwnerPasswordWindow;
class PermissionsWindow;
class PlanScreenServices;
class QMenu;
class QQmlApplicationEngine;
class QSystemTrayIcon;
class QuickAskController;
class RecordScreens;
class RootLayout;
class ServiceSettings;
class SettingsModel;
class SettingsScreens;
class SidebarModel;
class SidebarNavigation;
class SyncScreens;
class ToolPanelController;
class TrayPanelController;
class UpdateAlert;
class UserPreferences;
class VaultScreens;
struct ChatDeps;
struct SearchHit;

// The screens' part of the graph: every view model and window-side object of the program,
// built over the container's services in the order they depend on each other, once the main
// window's engine exists. The main window's QML reads them through these properties.
class AppScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its screens over its container.")

    Q_PROPERTY(ChatViewModel *chat READ chat CONSTANT)
    Q_PROPERTY(AppCommands *commands READ commands CONSTANT)
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(SidebarNavigation *sidebarNavigation READ sidebarNavigation CONSTANT)
    Q_PROPERTY(SidebarModel *sidebarModel READ sidebarModel CONSTANT)
    Q_PROPERTY(RootLayout *rootLayout READ rootLayout CONSTANT)
    Q_PROPERTY(HomeScreenModel *homeModel READ homeModel CONSTANT)
    Q_PROPERTY(GoalsScreenModel *goalsModel READ goalsModel CONSTANT)
    Q_PROPERTY(ExploreScreenModel *exploreModel READ exploreModel CONSTANT)
    Q_PROPERTY(InboxScreenModel *inboxModel READ inboxModel CONSTANT)
    Q_PROPERTY(MeScreenModel *meModel READ meModel CONSTANT)
    Q_PROPERTY(PlanScreenServices *planServices READ planServices CONSTANT)
    Q_PROPERTY(CalendarServices *calendarServices READ calendarServices CONSTANT)
    Q_PROPERTY(ConnectorScreens *connectorScreens READ connectorScreens CONSTANT)
    Q_PROPERTY(FilingSheets *filing READ filing CONSTANT)
    Q_PROPERTY(DataScreenModel *dataScreen READ dataScreen CONSTANT)
    Q_PROPERTY(RecordScreens *recordScreens READ recordScreens CONSTANT)
    Q_PROPERTY(SettingsScreens *settingsScreens READ settingsScreens CONSTANT)
    Q_PROPERTY(SyncScreens *syncScreens READ syncScreens CONSTANT)
    Q_PROPERTY(FamilyScreens *familyScreens READ familyScreens CONSTANT)
    Q_PROPERTY(FamilyHomeScreens *familyHomeScreens READ familyHomeScreens CONSTANT)
    Q_PROPERTY(ModelServices *modelServices READ modelServices CONSTANT)
    Q_PROPERTY(VaultScreens *vaultScreens READ vaultScreens CONSTANT)
    Q_PROPERTY(GlobalSearchModel *globalSearch READ globalSearch CONSTANT)
    Q_PROPERTY(SettingsModel *desktopSettings READ desktopSettings CONSTANT)
    Q_PROPERTY(AssistSettingsModel *assistSettings READ assistSettings CONSTANT)
    Q_PROPERTY(PermissionsMonitor *permissionsMonitor READ permissionsMonitor CONSTANT)
    Q_PROPERTY(ComputerUseSettings *computerUse READ computerUse CONSTANT)
    // The container's own objects the screens show.
    Q_PROPERTY(UpdateAlert *updateAlert READ updateAlert CONSTANT)
    Q_PROPERTY(Appearance *appearance READ appearance CONSTANT)
    Q_PROPERTY(DownloadsWatcher *downloadsWatcher READ downloadsWatcher CONSTANT)
    Q_PROPERTY(UserPreferences *preferences READ preferences CONSTANT)
    Q_PROPERTY(ServiceSettings *serviceSettings READ serviceSettings CONSTANT)
    Q_PROPERTY(CalculatorModel *calculatorModel READ calculatorModel CONSTANT)
    Q_PROPERTY(MarkdownModel *markdownModel READ markdownModel CONSTANT)
    Q_PROPERTY(ClipboardStore *clipboardStore READ clipboardStore CONSTANT)
    Q_PROPERTY(FormatterModel *formatterModel READ formatterModel CONSTANT)
    Q_PROPERTY(CloudAccount *cloudAccount READ cloudAccount CONSTANT)

public:
    // `delegate` holds the main window once it is made; `engine` is the main window's, which
    // the floating panels and the application's own windows share.
    AppScreens(AppContainer &container, AppDelegate &delegate, QQmlApplicationEngine &engine,
               QObject *parent = nullptr);
    ~AppScreens() override;

    ChatViewModel *chat() const { return m_chat; }
    AppCommands *commands() const { return m_commands; }
    Navigator *navigator() const { return m_navigator; }
    SidebarNavigation *sidebarNavigation() const { return m_sidebarNavigation; }
    SidebarModel *sidebarModel() const { return m_sidebar; }
    RootLayout *rootLayout() const { return m_layout; }
    HomeScreenModel *homeModel() const { return m_home; }
    GoalsScreenModel *goalsModel() const { return m_goals; }
    ExploreScreenModel *exploreModel() const { return m_explore; }
    InboxScreenModel *inboxModel() const { return m_inbox; }
    MeScreenModel *meModel() const { return m_me; }
    PlanScreenServices *planServices() const { return m_planServices; }
    CalendarServices *calendarServices() const { return m_calendarServices; }
    ConnectorScreens *connectorScreens() const { return m_connectorScreens; }
    FilingSheets *filing() const { return m_filing; }
    DataScreenModel *dataScreen() const { return m_dataScreen; }
    RecordScreens *recordScreens() const { return m_records; }
    SettingsScreens *settingsScreens() const { return m_settingsScreens; }
    SyncScreens *syncScreens() const { return m_syncScreens; }
    FamilyScreens *familyScreens() const { return m_familyScreens; }
    FamilyHomeScreens *familyHomeScreens() const { return m_familyHome; }
    ModelServices *modelServices() const { return m_modelServices; }
    VaultScreens *vaultScreens() const { return m_vaultScreens; }
    GlobalSearchModel *globalSearch() const { return m_globalSearch; }
    SettingsModel *desktopSettings() const { return m_desktopSettings; }
    AssistSettingsModel *assistSettings() const { return m_assistSettings; }
    PermissionsMonitor *permissionsMonitor() const { return m_permissions; }
    ComputerUseSettings *computerUse() const { return m_computerUseSettings; }
    UpdateAlert *updateAlert() const;
    Appearance *appearance() const;
    DownloadsWatcher *downloadsWatcher() const;
    UserPreferences *preferences() const;
    ServiceSettings *serviceSettings() const;
    CalculatorModel *calculatorModel() const;
    MarkdownModel *markdownModel() const;
    ClipboardStore *clipboardStore() const;
    FormatterModel *formatterModel() const;
    CloudAccount *cloudAccount() const;

    // The application's own windows and surfaces over other applications.
    PermissionsWindow &permissionsWindow() const { return *m_permissionsWindow; }
    TrayPanelController &trayPanel() const { return *m_trayPanel; }
    QuickAskController &quickAsk() const { return *m_quickAsk; }
    AutoFillController &autoFill() const { return *m_autoFill; }
    FieldWatcher &fieldWatcher() const { return *m_fieldWatcher; }
    // The heads-up panel of computer-use runs.
    CUHUDPanel &computerUsePanel() const { return *m_computerUsePanel; }
    LauncherModel &launcher() const { return *m_launcherModel; }
    ToolPanelController &launcherPanel() const { return *m_launcherPanel; }
    // The tray entry with its menu, where the desktop has a tray; the application shows it once
    // the window has drawn. Once; later calls do nothing.
    void showTray();

    // Takes down the floating panels and the application's own windows, which share the main
    // window's engine: before that engine goes. Once; the destructor does it otherwise.
    void closeWindows();

    // Hands a waiting prompt or voice request to the chat and shows it.
    void handlePendingRequest();
    // Unread inbox items and tool calls waiting for approval.
    int inboxCount() const;
    // Opens the folder of the exported log; the desktop's file manager unless replaced.
    std::function<void(const QUrl &)> openUrl;

signals:
    // The model-service screens: the list, one service's screen, and leaving the one on top.
    void settingsRequested();
    void providerRequested(const QString &id);
    void settingsBackRequested();

private:
    // The makers, in the order the constructor runs them; each builds over what the ones
    // before it made.
    ChatDeps chatDeps();
    void makeChat();
    void makeNavigation();
    void makeHomeScreens();
    void makeRecordScreens();
    void makeMeScreen();
    void makePlanScreens();
    void makeCalendarScreens();
    void makeDataScreen();
    SyncScreens *makeSyncScreens();
    FamilyScreenEngine *makeFamilyEngine();
    FamilyScreens *makeFamilyScreens(FamilyScreenEngine *engine);
    FamilyHomeScreens *makeFamilyHome(FamilyScreenEngine *engine);
    void makeFilingSheets();
    void makeConnectorScreens();
    void makeSettingsScreens();
    void makeDeskServices();
    void makeFloatingPanels();
    void makeAutoFill();
    void makeLauncher();
    void makeToolPanels();
    void makeCommands();
    void fillTrayMenu();
    void openSearchHit(const SearchHit &hit);
    void exportChatLog();

    AppContainer &m_container;
    AppDelegate &m_delegate;
    QQmlApplicationEngine &m_engine;
    ChatViewModel *m_chat = nullptr;
    VaultScreens *m_vaultScreens = nullptr;
    ModelServices *m_modelServices = nullptr;
    Navigator *m_navigator = nullptr;
    SidebarNavigation *m_sidebarNavigation = nullptr;
    SidebarModel *m_sidebar = nullptr;
    RootLayout *m_layout = nullptr;
    HomeScreenModel *m_home = nullptr;
    GoalsScreenModel *m_goals = nullptr;
    ExploreScreenModel *m_explore = nullptr;
    InboxScreenModel *m_inbox = nullptr;
    MeScreenModel *m_me = nullptr;
    PlanScreenServices *m_planServices = nullptr;
    CalendarServices *m_calendarServices = nullptr;
    ConnectorScreens *m_connectorScreens = nullptr;
    FilingSheets *m_filing = nullptr;
    // Where a finished join of either circle points the newcomer out to its list.
    JustJoined *m_justJoined = nullptr;
    SyncScreens *m_syncScreens = nullptr;
    FamilyScreens *m_familyScreens = nullptr;
    FamilyHomeScreens *m_familyHome = nullptr;
    RecordScreens *m_records = nullptr;
    DataScreenModel *m_dataScreen = nullptr;
    SettingsScreens *m_settingsScreens = nullptr;
    GlobalSearchModel *m_globalSearch = nullptr;
    std::unique_ptr<PermissionProbe> m_permissionProbe;
    PermissionsMonitor *m_permissions = nullptr;
    PermissionsWindow *m_permissionsWindow = nullptr;
    OwnerPasswordWindow *m_ownerPasswordWindow = nullptr;
    SettingsModel *m_desktopSettings = nullptr;
    AssistSettingsModel *m_assistSettings = nullptr;
    ComputerUseSettings *m_computerUseSettings = nullptr;
    // The computer-use agent's heads-up panel, above every window while a plan runs.
    std::unique_ptr<CUHUDPanel> m_computerUsePanel;
    TrayPanelController *m_trayPanel = nullptr;
    QuickAskController *m_quickAsk = nullptr;
    AutoFillController *m_autoFill = nullptr;
    FieldWatcher *m_fieldWatcher = nullptr;
    LauncherModel *m_launcherModel = nullptr;
    ToolPanelController *m_launcherPanel = nullptr;
    AppCommands *m_commands = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    QSystemTrayIcon *m_tray = nullptr;
    bool m_closed = false;
};
