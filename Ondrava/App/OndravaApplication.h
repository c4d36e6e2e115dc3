#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppContainer;
class AppDelegate;
class AppScreens;
class AfterTurnFollowUp;
class ChatViewModel;
class InstanceBus;
class AppCommands;
class PermissionsMonitor;
class PermissionsWindow;
class TrayPanelController;
class QQmlApplicationEngine;
class QQuickWindow;
class QuickAskController;
class LauncherModel;
class ToolPanelController;

// The application object: takes the built container, has it build its window side over the
// main window's engine, then starts and shows what it made and connects what arrives from
// outside (activation, links, files, ask requests).
class OndravaApplication : public QObject
{
    Q_OBJECT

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
    // Every view model and window-side object, made over the container.
    AppScreens &screens() const { return *m_screens; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    AppCommands &commands() const;
    ChatViewModel &chatViewModel() const;
    // The tray dashboard's panel and the desktop permissions.
    TrayPanelController &trayPanel() const;
    PermissionsMonitor &permissions() const;
    PermissionsWindow &permissionsWindow() const;
    // The quick ask panel's controller.
    QuickAskController &quickAsk() const;
    // The launcher's model and panel.
    LauncherModel &launcher() const;
    ToolPanelController &launcherPanel() const;

    // Replaces the default handling of "ondrava ask" (a request for the main window)
    // with one that answers, such as a chat turn.
    void setAskResponder(AskResponder responder);
    // Answers with one whole chat turn in a new conversation.
    static AskResponder chatResponder(AfterTurnFollowUp *chat);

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
    // How many calls of a script function before the engine compiles it (see makeMainEngine).
    static constexpr const char *JitThresholdVariable = "QV4_JIT_CALL_THRESHOLD";
    static constexpr int JitAfterCalls = 1000;
    // What the start leaves for after `launched`: the fill panel is made, then what start-up
    // freed goes back once it settles.
    static constexpr int PrepareAutoFillMs = 1000;
    static constexpr int TrimAfterLaunchMs = 2000;

signals:
    // The main window's first frame is drawn (or it was not drawn in time); what waits for it starts now.
    void launched();

private:
    // The tray and the hotkeys, once the main window's first frame is drawn.
    void startAfterFirstFrame();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void handleAsk(const QString &text, std::function<void(const QString &)> reply);

    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The container's window side, made once the engine exists.
    AppDelegate *m_delegate = nullptr;
    AppScreens *m_screens = nullptr;
    InstanceBus *m_bus = nullptr;
    bool m_launched = false;
    static constexpr int LaunchFallbackMs = 1500;
    static constexpr int TrimWhenIdleMs = 3000;
    // The most a quit waits for what is still being made in slices.
    static constexpr int FinishMakingAtQuitMs = 2000;
    AskResponder m_askResponder;
    bool m_didStartUpdates = false;
};
