#include "OndravaApplication.h"

#include "AppCommands.h"
#include "AppContainer.h"
#include "AppDelegate.h"
#include "AppLinks.h"
#include "AppRouter.h"
#include "AppScreens.h"
#include "AppCatalog.h"
#include "AskOndravaIntent.h"
#include "AutoFillController.h"
#include "AfterTurnFollowUp.h"
#include "ChatViewModel.h"
#include "ClipboardStore.h"
#include "DesktopAlarms.h"
#include "DesktopSession.h"
#include "DownloadsWatcher.h"
#include "FieldWatcher.h"
#include "FilingCoordinator.h"
#include "HotkeyFeature.h"
#include "InstanceBus.h"
#include "InterfaceFont.h"
#include "KitStyle.h"
#include "LocalOnlyNetworkFactory.h"
#include "MainWindowShell.h"
#include "MarkdownPlainText.h"
#include "MemoryTrim.h"
#include "PlatformShims.h"
#include "QuickAskController.h"
#include "RefreshTimer.h"
#include "SlicedIncubationController.h"
#include "UpdateAlert.h"
#include "UsagePing.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include <utility>

// Made by the window's QML module.
void qml_register_types_Ondrava_AppShell();

namespace {

const std::chrono::seconds RefreshInterval{300};

std::unique_ptr<QQmlApplicationEngine> makeMainEngine()
{
    // The window's own types, before any of its QML is compiled: its module has no plugin that
    // would register them.
    qml_register_types_Ondrava_AppShell();
    // The engine compiles a script function to machine code at its third call by default: a
    // page of rows then compiles every binding of its row, and each compilation changes the
    // protection of memory pages, which on a machine of many cores costs more than the bindings
    // save. Functions that run often are still compiled. Set only while the engine is made,
    // which reads it, so that the programs the launcher starts keep their own default; a value
    // the user set stands.
    const bool userThreshold = qEnvironmentVariableIsSet(OndravaApplication::JitThresholdVariable);
    if (!userThreshold)
        qputenv(OndravaApplication::JitThresholdVariable, QByteArray::number(OndravaApplication::JitAfterCalls));
    auto engine = std::make_unique<QQmlApplicationEngine>();
    if (!userThreshold)
        qunsetenv(OndravaApplication::JitThresholdVariable);
    // The chat and kit modules live in the resources.
    engine->addImportPath(QStringLiteral("qrc:/"));
    static LocalOnlyNetworkFactory localOnly;
    engine->setNetworkAccessManagerFactory(&localOnly);
    useFusionDialogs(*engine);
    return engine;
}

} // namespace

std::unique_ptr<QQmlApplicationEngine> OndravaApplication::startLoadingMainWindow()
{
    InterfaceFont::preferChineseFace();
    auto engine = makeMainEngine();
    // Held by the engine until the window is made, so that the loaded types stay cached.
    auto *early = new QQmlComponent(engine.get(), QUrl(QString::fromLatin1(MainWindowUrl)),
                                    QQmlComponent::Asynchronous, engine.get());
    early->setObjectName(QString::fromLatin1(MainWindowShell::EarlyLoadName));
    return engine;
}

void OndravaApplication::serveMainWindowLoading()
{
    // QML's loader thread posts its calls to this thread as QEvent::User events; other posted
    // events (a second start's request on the bus among them) wait for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

OndravaApplication::OndravaApplication(std::unique_ptr<AppContainer> container, InstanceBus *bus, QObject *parent)
    : OndravaApplication(std::move(container), bus, nullptr, parent)
{
}

OndravaApplication::OndravaApplication(std::unique_ptr<AppContainer> container, InstanceBus *bus,
                             std::unique_ptr<QQmlApplicationEngine> engine, QObject *parent)
    : QObject(parent)
    , m_container(std::move(container))
    , m_engine(engine ? std::move(engine) : makeMainEngine())
    , m_bus(bus)
{
    m_container->buildScreens(*m_engine);
    m_delegate = &m_container->delegate();
    m_screens = &m_container->screens();
    // The features' requests of the windows are answered by this application's windows.
    connect(&m_container->windows(), &AppWindowRequests::showMainWindowRequested, this, [this] { showMainWindow(); });
    // Whether notices can show, for alarms and the settings, is read once the window exists.
    m_container->alarms().refreshNotificationPermission();
    // What the window's first frame does not need waits until that frame is drawn.
    startAfterFirstFrame();

    if (m_bus) {
        connect(m_bus, &InstanceBus::activateRequested, this, [this] { showMainWindow(); });
        connect(m_bus, &InstanceBus::urlsOpened, this, [this](const QStringList &urls) {
            for (const QString &url : urls)
                routeURL(url);
        });
        connect(m_bus, &InstanceBus::filesOpened, this, &OndravaApplication::openFiles);
        connect(m_bus, &InstanceBus::voiceRequested, this, &OndravaApplication::askByVoice);
        connect(m_bus, &InstanceBus::quickAskRequested, this, [this](const QString &text, const QString &appName) {
            m_screens->quickAsk().show(text, appName.isEmpty() ? std::nullopt : std::optional<QString>(appName));
        });
        m_bus->setAskHandler([this](const QString &text, InstanceBus::AskReply reply) { handleAsk(text, reply); });
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &OndravaApplication::onApplicationStateChanged);

    m_container->refreshTimer().start(RefreshInterval, [this]() -> QCoro::Task<void> { co_await m_container->periodicRefresh(); });
    m_screens->fieldWatcher().refresh();
    m_delegate->applicationDidFinishLaunching();
    // The clipboard history records from launch, panel or not.
    m_container->clipboardHistory().start();
    m_container->downloads().start();
}

OndravaApplication::~OndravaApplication()
{
    // The floating panels and the application's own windows go before the engine they share,
    // the window's view models after it.
    m_screens->closeWindows();
    m_delegate->setMainWindow(nullptr);
    // A page still being made in slices (the welcome sheet's, one just opened) is finished
    // rather than dropped half-made with the engine.
    SlicedIncubationController::finish(*m_engine, FinishMakingAtQuitMs);
    m_engine.reset();
    m_container->releaseScreens();
}

AppCommands &OndravaApplication::commands() const { return *m_screens->commands(); }
ChatViewModel &OndravaApplication::chatViewModel() const { return *m_screens->chat(); }
TrayPanelController &OndravaApplication::trayPanel() const { return m_screens->trayPanel(); }
PermissionsMonitor &OndravaApplication::permissions() const { return *m_screens->permissionsMonitor(); }
PermissionsWindow &OndravaApplication::permissionsWindow() const { return m_screens->permissionsWindow(); }
QuickAskController &OndravaApplication::quickAsk() const { return m_screens->quickAsk(); }
LauncherModel &OndravaApplication::launcher() const { return m_screens->launcher(); }
ToolPanelController &OndravaApplication::launcherPanel() const { return m_screens->launcherPanel(); }

void OndravaApplication::setAskResponder(AskResponder responder)
{
    m_askResponder = std::move(responder);
}

OndravaApplication::AskResponder OndravaApplication::chatResponder(AfterTurnFollowUp *chat)
{
    return [chat](const QString &text, std::function<void(const QString &)> reply) {
        [](AfterTurnFollowUp *chat, QString text, std::function<void(const QString &)> reply) -> QCoro::Task<void> {
            const QString answer = co_await chat->ask(std::move(text));
            // A terminal shows no Markdown.
            reply(markdownPlainText(answer));
        }(chat, text, std::move(reply));
    };
}

QQuickWindow *OndravaApplication::mainWindow() const
{
    return m_delegate->mainWindow();
}

bool OndravaApplication::hasVisibleMainWindow() const
{
    return m_delegate->hasVisibleMainWindow();
}

void OndravaApplication::showMainWindow() const
{
    m_delegate->showMainWindow();
}

void OndravaApplication::routeURL(const QString &link)
{
    if (m_container->links().routeURL(link))
        showMainWindow();
}

void OndravaApplication::openFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    m_container->filing().file(urls);
}

void OndravaApplication::askByVoice()
{
    showMainWindow();
    AskOndravaIntent::perform(m_container->router(), QString());
}

void OndravaApplication::handleAsk(const QString &text, std::function<void(const QString &)> reply)
{
    showMainWindow();
    if (m_askResponder) {
        m_askResponder(text, std::move(reply));
        return;
    }
    // Until a chat answers here, the main window takes the request; the caller gets no text.
    AskOndravaIntent::perform(m_container->router(), text);
    reply(QString());
}

void OndravaApplication::startAfterFirstFrame()
{
    auto start = [this] {
        if (std::exchange(m_launched, true))
            return;
        // The screens the first frame did not show are made now, in the background.
        if (QQuickWindow *window = mainWindow())
            window->setProperty("firstFrameDrawn", true);
        m_screens->showTray();
        m_container->watchSystemPower();
        m_container->appCatalog().startQuery();
        // The launch pass over the hotkeys; only features whose code is here take a key.
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            feature.apply(m_container->hotkeyState());
        // The fill panel's view is read once the start has settled, before a user is likely to
        // reach for its hotkey, not on the first hotkey (X11 only).
        if (!isWaylandSession())
            QTimer::singleShot(PrepareAutoFillMs, &m_screens->autoFill(), &AutoFillController::prepare);
        // What start-up freed (QML compilation, the first layout) goes back once it settles.
        QTimer::singleShot(TrimAfterLaunchMs, this, &MemoryTrim::releaseFreeMemory);
        emit launched();
    };
    // The first frame shows the window's colour alone: this waits for the one with its content.
    if (mainWindow())
        connect(&m_container->shell(), &MainWindowShell::contentDrawn, this, start,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A window that is not drawn (hidden, no display) holds them back only briefly.
    QTimer::singleShot(LaunchFallbackMs, this, start);
}

void OndravaApplication::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive) {
        // Left alone: what the last replies freed goes back to the system.
        QTimer::singleShot(TrimWhenIdleMs, this, [] {
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                MemoryTrim::releaseFreeMemory();
        });
        return;
    }
    m_container->start();
    if (!m_didStartUpdates) {
        m_didStartUpdates = true;
        launchUpdateTasks(&m_container->updateAlert(), m_container->clock());
    }
}
