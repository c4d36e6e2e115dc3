#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AppContainer;
class ChatService;
class ChatViewModel;
class VaultScreens;
class InstanceBus;
class AppDelegate;
class AppCommands;
class RefreshTimer;
class MainWindowShell;
class PermissionsMonitor;
class PermissionsWindow;
class TrayPanelController;
class PermissionProbe;
class QMenu;
class QQmlApplicationEngine;
class QQuickWindow;
class GlobalSearchModel;
class QuickAskController;
class AutoFillController;
class FieldWatcher;
class LauncherModel;
class ToolPanelController;
struct ChatEnvironment;
class WindowActivation;
struct SearchHit;
class QSystemTrayIcon;
class QTimer;

// The application object: builds the object graph, the main window and the tray entry,
// and connects what arrives from outside (activation, links, files, ask requests).
class OndravaApplication : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by main")

public:
    // Answers an ask request with the assistant's reply text.
    using AskResponder = std::function<void(const QString &text, std::function<void(const QString &)> reply)>;

    // Takes the built container. `bus` may be null when the session bus is missing; the
    // program then runs alone.
    OndravaApplication(std::unique_ptr<AppContainer> container, InstanceBus *bus, QObject *parent = nullptr);
    // With the engine of startLoadingMainWindow(), whose loader may have read the window's QML already.
    OndravaApplication(std::unique_ptr<AppContainer> container, InstanceBus *bus,
                  std::unique_ptr<QQmlApplicationEngine> engine, QObject *parent = nullptr);
    // An engine whose loader thread reads the main window's QML, its imports and plugins, while
    // the caller builds the container; the window is made from it by the constructor.
    static std::unique_ptr<QQmlApplicationEngine> startLoadingMainWindow();
    // That loader stops at each module it imports until this thread answers: called while the
    // container waits for a worker, it answers those calls and nothing else.
    static void serveMainWindowLoading();
    ~OndravaApplication() override;

    AppContainer &container() const { return *m_container; }
    AppCommands &commands() const { return *m_commands; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    ChatViewModel &chatViewModel() const { return *m_chatViewModel; }
    MainWindowShell &shell() const { return *m_shell; }
    // The tray dashboard's panel and the desktop permissions.
    TrayPanelController &trayPanel() const { return *m_trayPanel; }
    PermissionsMonitor &permissions() const { return *m_permissions; }
    PermissionsWindow &permissionsWindow() const { return *m_permissionsWindow; }
    // The quick ask panel's controller.
    QuickAskController &quickAsk() const { return *m_quickAsk; }
    // The launcher's model and panel.
    LauncherModel &launcher() const { return *m_launcherModel; }
    ToolPanelController &launcherPanel() const { return *m_launcherPanel; }

    // Replaces the default handling of "ondrava ask" (a request for the main window)
    // with one that answers, such as a chat turn.
    void setAskResponder(AskResponder responder);
    // Answers with one whole chat turn in a new conversation.
    static AskResponder chatResponder(ChatService *chat);

    // The main window once made; floating panels never count as it.
    QQuickWindow *mainWindow() const;
    bool hasVisibleMainWindow() const;
    // Shows, restores and raises it.
    void showMainWindow() const;

    void routeURL(const QString &link);
    void openFiles(const QStringList &paths);
    // The voice request (the desktop action, the bus): the window comes forward and the chat
    // listens; it replaces any request still waiting for the window.
    void askByVoice();

    // The window's content; the root view replaces the placeholder page.
    static constexpr const char *MainWindowUrl = "qrc:/Ondrava/AppShell/Main.qml";

signals:
    // The model-service screens: the list, one service's screen, and leaving the one on top.
    void settingsRequested();
    void providerRequested(const QString &id);
    void settingsBackRequested();
    // The main window's first frame is drawn (or it was not drawn in time); what waits for it starts now.
    void launched();

private:
    // What the services hold to bring the window forward and to ask whether it shows.
    std::function<void()> showWindow() const;
    std::function<bool()> windowCheck() const;
    // The tray and the hotkeys, once the main window's first frame is drawn.
    void startAfterFirstFrame();
    void buildTray();
    // The floating tool panels and their hotkeys; the search panel's view.
    void buildFloatingPanels();
    void openSearchHit(const SearchHit &hit);
    // Permissions, desktop settings rows and the tray panel; their view models join `properties`.
    void buildToolPanels();
    void buildDeskServices(QVariantMap &properties);
    void fillTrayMenu();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void handleAsk(const QString &text, std::function<void(const QString &)> reply);
    // What every chat model of the program runs with (the main chat adds its read-aloud hooks).
    ChatEnvironment chatEnvironment();
    // The launcher's model, panel and hotkey over the container's catalogue.
    void buildAutoFill();
    void buildLauncher();

    AppDelegate *m_delegate = nullptr;
    std::unique_ptr<AppContainer> m_container;
    ChatViewModel *m_chatViewModel = nullptr;
    VaultScreens *m_vaultScreens = nullptr;
    AppCommands *m_commands = nullptr;
    MainWindowShell *m_shell = nullptr;
    std::unique_ptr<PermissionProbe> m_permissionProbe;
    PermissionsMonitor *m_permissions = nullptr;
    PermissionsWindow *m_permissionsWindow = nullptr;
    // The computer-use agent's heads-up panel, above every window while a plan runs.
    std::unique_ptr<class CUHUDPanel> m_computerUsePanel;
    TrayPanelController *m_trayPanel = nullptr;
    std::unique_ptr<WindowActivation> m_windowActivation;
    GlobalSearchModel *m_globalSearch = nullptr;
    QuickAskController *m_quickAsk = nullptr;
    AutoFillController *m_autoFill = nullptr;
    FieldWatcher *m_fieldWatcher = nullptr;
    LauncherModel *m_launcherModel = nullptr;
    ToolPanelController *m_launcherPanel = nullptr;
    RefreshTimer *m_refresh = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QMenu> m_trayMenu;
    QSystemTrayIcon *m_tray = nullptr;
    InstanceBus *m_bus = nullptr;
    bool m_launched = false;
    static constexpr int LaunchFallbackMs = 1500;
    static constexpr int TrimAfterLaunchMs = 2000;
    static constexpr int TrimWhenIdleMs = 3000;
    // A screen left: once the window has stayed on the next one this long, what the left
    // screen's rows took goes back to the system.
    static constexpr int TrimAfterLeavingMs = 2000;
    QTimer *m_leftScreen = nullptr;
    AskResponder m_askResponder;
    bool m_didStartUpdates = false;
};
