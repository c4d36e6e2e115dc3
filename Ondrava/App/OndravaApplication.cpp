#include "OndravaApplication.h"

#include "CUHUDPanel.h"
#include "ComputerUseSettings.h"
#include "ComputerUseTools.h"

#include "CalculatorModel.h"
#include "MarkdownModel.h"
#include "ClipboardStore.h"
#include "CaptureExclusion.h"
#include "FormatterModel.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"
#include "AssetDraft.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "PlatformShims.h"
#include "VaultScreens.h"

#include <QDesktopServices>
#include <QUrl>
#include "Navigator.h"
#include "MarkdownModel.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"

#include "Upcoming.h"

#include "ModelServices.h"

#include "AppContainer.h"
#include "CalendarServices.h"
#include "KitStyle.h"
#include "AppLanguage.h"
#include "AppLinks.h"
#include "AppRouter.h"
#include "SyncScreens.h"
#include "CloudAccount.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "DownloadsWatcher.h"
#include "DataStore.h"
#include "AskOndravaIntent.h"
#include "ChatLayoutLog.h"
#include "ChatService.h"
#include "ChatViewModel.h"
#include "KitLanguage.h"
#include "Appearance.h"
#include "InstanceBus.h"
#include "FamilyScreens.h"
#include "FilingCoordinator.h"
#include "AppDelegate.h"
#include "AppCommands.h"
#include "RefreshTimer.h"
#include "MarkdownPlainText.h"
#include "MainWindowShell.h"
#include "MemoryTrim.h"
#include "DesktopEntry.h"
#include "HotkeyFeature.h"
#include "InboxItem.h"
#include "Navigator.h"
#include "Notifier.h"
#include "AssistSettingsModel.h"
#include "DesktopPermissions.h"
#include "PermissionsWindow.h"
#include "SettingsModel.h"
#include "TrayPanelController.h"
#include "AppDefaults.h"
#include "CalendarReader.h"
#include "ContactsConnector.h"
#include "DesktopAlarms.h"
#include "UpdateAlert.h"
#include "UsagePing.h"
#include "FloatingPanel.h"
#include "GlobalSearchModel.h"
#include "QuickAskController.h"
#include "AutoFillController.h"
#include "OwnerAuthenticator.h"
#include "OwnerPasswordWindow.h"
#include "DesktopSession.h"
#include "FieldWatcher.h"
#include "AppCatalog.h"
#include "AppIconProvider.h"
#include "LauncherFolders.h"
#include "LauncherModel.h"
#include "LauncherUsage.h"
#include "MiniHUD.h"
#include "SidebarNavigation.h"
#include "Navigator.h"
#include "Records.h"
#include "WindowActivation.h"
#include "SlicedIncubationController.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>

namespace {

// The component that starts reading the window's QML before the container exists.
constexpr char EarlyLoadName[] = "main-window-early-load";

// After the start has settled, before a user is likely to reach for the fill hotkey.
constexpr int PrepareAutoFillMs = 1000;

const std::chrono::seconds RefreshInterval{300};

// The tray's "sparkles": a four-pointed star drawn here, so no icon theme is needed.
QIcon sparklesIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal c = size / 2.0, r = size * 0.46, w = size * 0.12;
        QPainterPath star;
        star.moveTo(c, c - r);
        star.quadTo(c + w, c - w, c + r, c);
        star.quadTo(c + w, c + w, c, c + r);
        star.quadTo(c - w, c + w, c - r, c);
        star.quadTo(c - w, c - w, c, c - r);
        painter.fillPath(star, QColor(0x7F, 0xB8, 0xA4));
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Asks the main window for its content when the window is first exposed: the filter runs
// before the window draws for that exposure, so the content is in its first frame, while the
// map did not wait for it.
class ContentOnExpose : public QObject
{
public:
    explicit ContentOnExpose(QWindow *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            window->setProperty("contentWanted", true);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

std::unique_ptr<QQmlApplicationEngine> makeMainEngine()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // The chat and kit modules live in the resources.
    engine->addImportPath(QStringLiteral("qrc:/"));
    useFusionDialogs(*engine);
    return engine;
}

} // namespace

std::unique_ptr<QQmlApplicationEngine> OndravaApplication::startLoadingMainWindow()
{
    auto engine = makeMainEngine();
    // Held by the engine until the window is made, so that the loaded types stay cached.
    auto *early = new QQmlComponent(engine.get(), QUrl(QString::fromLatin1(MainWindowUrl)),
                                    QQmlComponent::Asynchronous, engine.get());
    early->setObjectName(QString::fromLatin1(EarlyLoadName));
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
    , m_delegate(new AppDelegate(this))
    , m_container(std::move(container))
    , m_commands(new AppCommands(m_container->hotkeyState(), this))
    , m_refresh(new RefreshTimer(this))
    , m_engine(engine ? std::move(engine) : makeMainEngine())
    , m_bus(bus)
{
    // Every view of the window and the panels shows the container's toasts.
    Toaster::showOn(*m_engine, m_container->toaster());
    // Where no polkit agent can ask, the owner types the login password into our own prompt.
    m_container->setOwnerPasswordPrompt(std::make_shared<OwnerPasswordWindow>(m_engine.get()));
    // The features' requests of the windows are answered by this application's windows.
    connect(&m_container->windows(), &AppWindowRequests::showMainWindowRequested, this, [this] { showMainWindow(); });
    ServiceSettings &settings = m_container->settings();
    UserPreferences &preferences = m_container->preferences();
    Appearance &appearance = m_container->appearance();
    appearance.apply(preferences.appearance());
    connect(&preferences, &UserPreferences::appearanceChanged, this,
            [&preferences, &appearance] { appearance.apply(preferences.appearance()); });

    ChatEnvironment chat = chatEnvironment();
    AppContainer *graph = m_container.get();
    // The chat view model's speaker is the one speaker: its read-aloud buttons and these hooks.
    chat.autoSpeak = [&preferences] { return preferences.autoSpeak(); };
    chat.speak = [this](const QString &text) {
        if (m_chatViewModel)
            m_chatViewModel->speaker()->speak(text);
    };
    chat.stopSpeaking = [this] {
        if (m_chatViewModel)
            m_chatViewModel->speaker()->stop();
    };
    chat.logOpen = [](std::optional<qint64> conversation, const QList<StoredMessage> &messages,
                      const QHash<qint64, chatcard::ChatCard> &cards) {
        QHash<qint64, QString> types;
        for (auto it = cards.cbegin(); it != cards.cend(); ++it)
            types.insert(it.key(), it.value().type);
        ChatLayoutLog::shared().logOpen(conversation, ChatLayoutLog::rowKinds(messages, types));
    };
    m_chatViewModel = new ChatViewModel(std::move(chat), this);

    VaultServices vault;
    vault.vault = &m_container->assetVault();
    vault.assets = &m_container->assets();
    vault.store = &m_container->store();
    vault.draft = &m_container->assetDraft();
    vault.toasts = &m_container->toaster();
    // Never the PRIMARY selection; marked concealed and cleared after a minute.
    vault.copySecret = [](const QString &text) { copyConcealed(text, 60); };
    vault.openAddress = [](const QString &address) { QDesktopServices::openUrl(QUrl(address)); };
    vault.captureExclusion = createDesktopCaptureExclusion();
    m_vaultScreens = new VaultScreens(std::move(vault), this);

    auto *modelServices = new ModelServices(settings, preferences, m_container->toaster(), &m_container->session(),
                                            &m_container->modelList(), &m_container->searchBackends(), this);
    modelServices->onOpenProvider = [this](const QString &id) { emit providerRequested(id); };
    modelServices->onBack = [this] { emit settingsBackRequested(); };
    m_shell = new MainWindowShell(*m_container, m_chatViewModel, this);
    // Memory follows what is on screen: the view models of pages left behind are the script
    // engine's to collect, and the heap keeps their rows' pages until asked for them.
    m_leftScreen = new QTimer(this);
    m_leftScreen->setSingleShot(true);
    m_leftScreen->setInterval(TrimAfterLeavingMs);
    connect(m_leftScreen, &QTimer::timeout, this, [this] {
        if (m_engine)
            m_engine->collectGarbage();
        // The collected view models go by deleteLater: gone now, so that their rows' pages go too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MemoryTrim::releaseFreeMemory();
    });
    for (auto changed : {&SidebarNavigation::selectionChanged, &SidebarNavigation::pathsChanged})
        connect(&m_shell->sidebarNavigation(), changed, m_leftScreen, qOverload<>(&QTimer::start));
    // The chat column and its history are let go of when it closes.
    connect(&m_shell->navigator(), &Navigator::chatPresentedChanged, m_leftScreen, qOverload<>(&QTimer::start));
    // An opened notification brings up the assistant on its question; one with an inbox item
    // opens that item (now read), one with a bare prompt starts a chat.
    Navigator *navigator = &m_shell->navigator();
    DataStore *inboxStore = &m_container->store();
    // Every answer to a Downloads suggestion brings the window up, a dismissal too.
    m_container->notifier().onFiling = [show = showWindow(), downloads = &m_container->downloads()](
                                           const QString &path, const QString &action) {
        show();
        downloads->respond(path, action);
    };
    m_container->notifier().onOpen = [show = showWindow(), navigator, inboxStore](const QString &prompt,
                                                                                  std::optional<qint64> inboxId) {
        show();
        if (inboxId) {
            if (const auto item = inboxStore->first<InboxItem>(InboxItem::q(InboxItem::f_id) == *inboxId)) {
                item->setRead(true);
                inboxStore->save();
                navigator->openInChat(item->kind(), item->refId(), item->title(), item->body(), item->prompt(),
                                      QStringLiteral("通知"));
                return;
            }
        }
        if (!prompt.isEmpty())
            navigator->openChat(prompt);
    };
    // Whether notices can show, for alarms and the settings, is read once the window exists.
    m_container->alarms().refreshNotificationPermission();
    AppCommands::Handlers handlers;
    handlers.openSettings = [this] { emit settingsRequested(); };
    // 搜索… (Ctrl+K): the global search as a sheet of the main window, from an empty query.
    handlers.search = [this] {
        showMainWindow();
        m_globalSearch->setQuery(QString());
        m_shell->sidebarNavigation().setSearching(true);
    };
    handlers.quit = [] { QCoreApplication::quit(); };
    m_shell->addCommands(handlers, m_commands);
    m_commands->setHandlers(handlers);

    setKitLanguage(currentLanguage());
    // Before the main window, which would install its own.
    SlicedIncubationController::install(*m_engine);
    QVariantMap properties = m_shell->windowProperties();
    properties.insert({{QStringLiteral("chat"), QVariant::fromValue<QObject *>(m_chatViewModel)},
                                    {QStringLiteral("modelServices"), QVariant::fromValue<QObject *>(modelServices)},
                                    {QStringLiteral("vaultScreens"), QVariant::fromValue<QObject *>(m_vaultScreens)},
                                    {QStringLiteral("app"), QVariant::fromValue<QObject *>(this)},
                                    {QStringLiteral("commands"), QVariant::fromValue<QObject *>(m_commands)},
                                    {QStringLiteral("updateAlert"),
                                     QVariant::fromValue<QObject *>(&m_container->updateAlert())},
                                    {QStringLiteral("appearance"),
                                     QVariant::fromValue<QObject *>(&m_container->appearance())}});
    buildDeskServices(properties);
    connect(&m_container->windows(), &AppWindowRequests::openChatRequested, navigator,
            [navigator](const QString &prompt) { navigator->openChat(prompt); });
    properties.insert(QStringLiteral("calculatorModel"), QVariant::fromValue<QObject *>(&m_container->calculator()));
    properties.insert(QStringLiteral("markdownModel"), QVariant::fromValue<QObject *>(&m_container->markdown()));
    properties.insert(QStringLiteral("clipboardStore"),
                      QVariant::fromValue<QObject *>(&m_container->clipboardHistory()));
    properties.insert(QStringLiteral("formatterModel"), QVariant::fromValue<QObject *>(&m_container->formatter()));
    GlobalSearchEnvironment search;
    search.store = &m_container->store();
    search.selfPersonId = [graph] { return graph->selfPersonId(); };
    search.open = [this](const SearchHit &hit) {
        m_shell->sidebarNavigation().setSearching(false);
        openSearchHit(hit);
    };
    m_globalSearch = new GlobalSearchModel(std::move(search), this);
    properties.insert(QStringLiteral("globalSearch"), QVariant::fromValue<QObject *>(m_globalSearch));
    properties.insert(QStringLiteral("cloudAccount"), QVariant::fromValue<QObject *>(&m_container->cloudAccount()));
    m_engine->setInitialProperties(properties);
    m_engine->load(QUrl(QString::fromLatin1(MainWindowUrl)));
    // The early load's component has done its part.
    delete m_engine->findChild<QQmlComponent *>(QString::fromLatin1(EarlyLoadName), Qt::FindDirectChildrenOnly);
    if (!m_engine->rootObjects().isEmpty())
        m_delegate->setMainWindow(qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst()));
    if (QQuickWindow *window = mainWindow())
        new ContentOnExpose(window);

    m_container->updateAlert().setWindowCheck(windowCheck());
    m_container->hotkeyState().setAction(QStringLiteral("menuBar"), [this] { m_trayPanel->toggle(); });
    buildFloatingPanels();
    buildToolPanels();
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
            m_quickAsk->show(text, appName.isEmpty() ? std::nullopt : std::optional<QString>(appName));
        });
        m_bus->setAskHandler([this](const QString &text, InstanceBus::AskReply reply) { handleAsk(text, reply); });
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &OndravaApplication::onApplicationStateChanged);

    m_refresh->start(RefreshInterval, [this]() -> QCoro::Task<void> { co_await m_container->periodicRefresh(); });
    m_fieldWatcher->refresh();
    m_delegate->applicationDidFinishLaunching();
    // The clipboard history records from launch, panel or not.
    m_container->clipboardHistory().start();
    m_container->downloads().start();
}

ChatEnvironment OndravaApplication::chatEnvironment()
{
    // Every chat model of the program runs with the same consent, secret checks and services.
    UserPreferences &preferences = m_container->preferences();
    AppContainer *graph = m_container.get();
    ChatEnvironment chat;
    chat.runner = &m_container->runner();
    chat.store = &m_container->store();
    chat.plans = m_container->sharedPlans();
    chat.owner = m_container->ownerAuthenticator();
    chat.selfPersonId = [graph] { return graph->selfPersonId(); };
    chat.cardActions = m_container->cardActions();
    chat.settings = &m_container->settings();
    chat.preferences = &preferences;
    chat.aiConsent = [&preferences] { return preferences.aiConsent(); };
    chat.setAiConsent = [&preferences](bool value) { preferences.setAiConsent(value); };
    chat.toasts = &m_container->toaster();
    // The vault's secret detector keeps passwords out of what reaches the model; a secret
    // the user saves instead waits as a draft for a new asset in the editor.
    chat.containsSecret = [](const QString &text) { return !SecretScrubber::scan(text).isEmpty(); };
    chat.maskSecrets = [](const QString &text) { return SecretScrubber::scrub(text); };
    chat.saveSecretDraft = [this](const QString &text) {
        const auto hits = SecretScrubber::scan(text);
        if (hits.isEmpty())
            return;
        m_container->assetDraft().set(AssetDraft::fromMessage(text, hits.first()));
        if (m_shell)
            m_shell->navigator().goTo(QStringLiteral("assetEdit"), 0);
    };
    ChatService *service = &m_container->chat();
    chat.afterTurn = [service](qint64 conversation) { service->afterTurn(conversation); };
    chat.keepAlive = m_container->replyKeepAlive();
    chat.chatLog = [](const QString &line) { ChatLogRing::shared().add(line); };
    chat.speechRecognizer = m_container->speechRecognizer();
    return chat;
}

OndravaApplication::~OndravaApplication()
{
    m_container->setOwnerPasswordPrompt(nullptr);
    if (m_tray)
        m_tray->hide();
    m_container->hotkeyState().setAction(QStringLiteral("menuBar"), {});
    m_container->hotkeyState().setAction(QStringLiteral("globalSearch"), {});
    m_container->hotkeyState().setAction(QStringLiteral("quickAsk"), {});
    m_container->hotkeyState().setAction(QStringLiteral("launcher"), {});
    m_container->hotkeyState().setAction(QStringLiteral("autoFill"), {});
    delete m_fieldWatcher;
    delete m_autoFill;
    ToolPanelController::setEscapeHandler(QStringLiteral("launcher"), {});
    delete m_launcherPanel;
    // Its chat model holds the container's runner and store.
    delete m_quickAsk;
    // The tools' panels outlive this object; their views hold the container's models.
    for (const QString &id : {QStringLiteral("calculator"), QStringLiteral("markdown"), QStringLiteral("calendar"),
                              QStringLiteral("clipboard"), QStringLiteral("formatter"), QStringLiteral("menubar")}) {
        m_container->hotkeyState().setAction(id, {});
        ToolPanelController::setEscapeHandler(id, {});
        if (ToolPanelController *panel = ToolPanelController::byId(id)) {
            panel->setContent({});
            delete panel->panel();
        }
    }
    ToolPanelController::setEnvironment({});
    m_computerUsePanel.reset();
    delete m_trayPanel;
    delete m_permissionsWindow;
    m_delegate->setMainWindow(nullptr);
    m_engine.reset();
    delete m_shell;
    // The chat holds the container's runner and store: it goes before them.
    delete m_chatViewModel;
}

void OndravaApplication::setAskResponder(AskResponder responder)
{
    m_askResponder = std::move(responder);
}

OndravaApplication::AskResponder OndravaApplication::chatResponder(ChatService *chat)
{
    return [chat](const QString &text, std::function<void(const QString &)> reply) {
        [](ChatService *chat, QString text, std::function<void(const QString &)> reply) -> QCoro::Task<void> {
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

std::function<void()> OndravaApplication::showWindow() const
{
    return [delegate = QPointer<AppDelegate>(m_delegate)] {
        if (delegate)
            delegate->showMainWindow();
    };
}

std::function<bool()> OndravaApplication::windowCheck() const
{
    return [delegate = QPointer<AppDelegate>(m_delegate)] { return delegate && delegate->hasVisibleMainWindow(); };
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
        buildTray();
        m_container->watchSystemPower();
        m_container->appCatalog().startQuery();
        // The launch pass over the hotkeys; only features whose code is here take a key.
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            feature.apply(m_container->hotkeyState());
        // The fill panel and its candidates are made now, not on the first hotkey (X11 only).
        if (!isWaylandSession())
            QTimer::singleShot(PrepareAutoFillMs, m_autoFill, &AutoFillController::prepare);
        // What start-up freed (QML compilation, the first layout) goes back once it settles.
        QTimer::singleShot(TrimAfterLaunchMs, this, &MemoryTrim::releaseFreeMemory);
        emit launched();
    };
    if (QQuickWindow *window = mainWindow())
        connect(window, &QQuickWindow::frameSwapped, this, start,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A window that is not drawn (hidden, no display) holds them back only briefly.
    QTimer::singleShot(LaunchFallbackMs, this, start);
}

void OndravaApplication::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The dashboard's rows, read afresh each time the menu opens.
    m_trayMenu = std::make_unique<QMenu>();
    connect(m_trayMenu.get(), &QMenu::aboutToShow, this, &OndravaApplication::fillTrayMenu);
    fillTrayMenu();
    m_tray = new QSystemTrayIcon(sparklesIcon(), this);
    m_tray->setToolTip(tr("岚朵"));
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_trayPanel->toggle();
    });
    m_tray->show();
}

void OndravaApplication::buildFloatingPanels()
{
    // Floating windows share the main engine, and so its theme.
    setPanelEngine(m_engine.get());
    m_windowActivation = createWindowActivation();
    ToolPanelController::setEnvironment({m_windowActivation.get(), windowCheck()});

    ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("search"));
    panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Launcher/GlobalSearchView.qml")), [this] {
                           return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_globalSearch)}};
                       }});
    m_container->hotkeyState().setAction(QStringLiteral("globalSearch"), [panel] { panel->toggle(); });

    QuickAskEnvironment quick;
    quick.makeChat = [this](QObject *parent) { return new ChatViewModel(chatEnvironment(), parent); };
    quick.trusted = [this] {
        return m_permissionProbe && m_permissionProbe->granted(DesktopPermission::accessibility);
    };
    quick.language = [] { return currentLanguage(); };
    quick.windows = &m_container->windows();
    quick.continueInMain = [this](std::optional<qint64> conversation) {
        if (conversation)
            m_chatViewModel->open(*conversation);
        else
            m_chatViewModel->newConversation();
        m_shell->navigator().setChatPresented(true);
    };
    quick.openModelSettings = [this] { emit settingsRequested(); };
    quick.openPermissions = [this] { m_permissionsWindow->show(); };
    quick.navigate = [this](const QString &route, const QVariant &id) {
        m_shell->navigator().goTo(route, id.toLongLong());
    };
    quick.activation = m_windowActivation.get();
    m_quickAsk = new QuickAskController(std::move(quick), this);
    m_container->hotkeyState().setAction(QStringLiteral("quickAsk"), [this] { m_quickAsk->toggle(); });

    buildAutoFill();
    buildLauncher();
}

void OndravaApplication::buildAutoFill()
{
    AppContainer *container = m_container.get();
    auto trusted = [this] { return m_permissionProbe && m_permissionProbe->granted(DesktopPermission::accessibility); };
    AutoFillEnvironment fill;
    fill.loadSources = [container]() -> std::optional<FillSource> {
        return AutoFillController::loadSources(container->store(), container->selfPersonId());
    };
    fill.language = [] { return currentLanguage(); };
    fill.trusted = trusted;
    fill.log = [container](const ActionLog &entry) { container->store().logAction(entry); };
    fill.openPermissions = [this] { m_permissionsWindow->show(); };
    fill.owner = container->ownerAuthenticator();
    fill.screen = [] { return screenUnderMouse(); };
    fill.hud = [](const QString &text, const QString &symbol, double seconds) { MiniHUD::show(text, symbol, seconds); };
    m_autoFill = new AutoFillController(std::move(fill), this);
    m_autoFill->followSaves(container->store());
    m_container->hotkeyState().setAction(QStringLiteral("autoFill"), [this] { m_autoFill->toggle(); });

    FieldWatcherEnvironment watch;
    watch.watchFields = [] { return appDefaults().boolean(QString::fromLatin1(AssistSettingsModel::WatchFieldsKey)); };
    watch.hotkeyEnabled = [] {
        const auto feature = HotkeyFeature::byId(QStringLiteral("autoFill"));
        return !feature || feature->isEnabled();
    };
    watch.trusted = trusted;
    watch.waylandSession = isWaylandSession;
    watch.openPanel = [this] { m_autoFill->show(true); };
    m_fieldWatcher = new FieldWatcher(std::move(watch), this);
}

void OndravaApplication::buildLauncher()
{
    AppCatalog *catalog = &m_container->appCatalog();
    m_engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider(&m_container->appIcons()));
    LauncherEnvironment env;
    env.catalog = catalog;
    env.icons = &m_container->appIcons();
    env.usage = &m_container->launcherUsage();
    env.folders = &m_container->launcherFolders();
    env.launcher = &m_container->applicationLauncher();
    env.notify = [](const QString &text) { MiniHUD::show(text, QStringLiteral("exclamationmark.triangle.fill"), 3); };
    m_launcherModel = new LauncherModel(std::move(env), this);
    ToolPanelController::Spec spec;
    spec.id = QStringLiteral("launcher");
    spec.title = tr("应用启动器");
    spec.closesOnDeactivate = true;
    spec.size = &LauncherModel::panelSize;
    spec.dimsScreen = true;
    m_launcherPanel = new ToolPanelController(std::move(spec), this);
    m_launcherPanel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Launcher/LauncherView.qml")), [this] {
                                     return QVariantMap{
                                         {QStringLiteral("model"), QVariant::fromValue<QObject *>(m_launcherModel)}};
                                 }});
    // The started application takes the focus; nothing is handed back.
    connect(m_launcherModel, &LauncherModel::launched, m_launcherPanel, [this] { m_launcherPanel->close(false); });
    // Escape ends renaming, then closes the open folder, and only then the launcher.
    LauncherModel *model = m_launcherModel;
    ToolPanelController::setEscapeHandler(QStringLiteral("launcher"), [model] { return model->cancel(); });
    m_container->hotkeyState().setAction(QStringLiteral("launcher"), [this] {
        if (!m_launcherPanel->isVisible())
            m_launcherModel->prepare();
        m_launcherPanel->toggle();
    });
}

void OndravaApplication::openSearchHit(const SearchHit &hit)
{
    showMainWindow();
    Navigator &navigator = m_shell->navigator();
    if (const auto *route = std::get_if<Route>(&hit.target)) {
        m_shell->sidebarNavigation().open(Sidebar::owner(*route), *route);
    } else if (const auto *conversation = std::get_if<SearchHit::Conversation>(&hit.target)) {
        m_chatViewModel->open(conversation->id);
        navigator.setChatPresented(true);
    } else if (const auto *reminder = std::get_if<SearchHit::Reminder>(&hit.target)) {
        if (const auto record = m_container->store().first<Reminder>(Reminder::q(Reminder::f_id) == reminder->id))
            navigator.openInChat(QStringLiteral("reminder"), record->id(), record->title(), QString(), QString(),
                                 QStringLiteral("搜索"));
    } else if (const auto *ask = std::get_if<SearchHit::Ask>(&hit.target)) {
        m_chatViewModel->ask(std::nullopt, ask->text, false);
        navigator.setChatPresented(true);
    }
}

void OndravaApplication::buildToolPanels()
{
    ClipboardStore *clipboard = &m_container->clipboardHistory();
    if (ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("clipboard"))) {
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Utilities/ClipboardView.qml")), [clipboard] {
                               return QVariantMap{{QStringLiteral("store"), QVariant::fromValue<QObject *>(clipboard)}};
                           }});
        m_container->hotkeyState().setAction(QStringLiteral("clipboard"), [panel] { panel->toggle(); });
    }
    FormatterModel *formatter = &m_container->formatter();
    if (ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("formatter"))) {
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Utilities/FormatterView.qml")), [formatter] {
                               return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(formatter)}};
                           }});
        m_container->hotkeyState().setAction(QStringLiteral("formatter"), [panel] { panel->toggle(); });
    }
    // The desk tools' hotkeys open their views over the same models the sidebar screens show.
    CalculatorModel *calculator = &m_container->calculator();
    if (ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("calculator"))) {
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Utilities/CalculatorView.qml")), [calculator] {
                               return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(calculator)}};
                           }});
        m_container->hotkeyState().setAction(QStringLiteral("calculator"), [panel] { panel->toggle(); });
    }
    // The calendar's floating panel shows the screen with a close action.
    CalendarServices *calendar = m_shell->calendarServices();
    if (ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("calendar")); panel && calendar) {
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Connectors/CalendarToolView.qml")), [calendar] {
                               return QVariantMap{{QStringLiteral("services"), QVariant::fromValue<QObject *>(calendar)}};
                           }});
        m_container->hotkeyState().setAction(QStringLiteral("calendar"), [panel] { panel->toggle(); });
    }
    MarkdownModel *markdown = &m_container->markdown();
    if (ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("markdown"))) {
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Utilities/MarkdownToolView.qml")), [markdown] {
                               return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(markdown)}};
                           }});
        m_container->hotkeyState().setAction(QStringLiteral("markdown"), [panel] { panel->toggle(); });
        // Esc in the full preview returns to the split before it closes the panel.
        ToolPanelController::setEscapeHandler(QStringLiteral("markdown"), [panel] {
            QQuickItem *view = panel->panel() ? panel->panel()->view() : nullptr;
            if (!view || !view->property("fullPreview").toBool())
                return false;
            view->setProperty("fullPreview", false);
            return true;
        });
    }
}

void OndravaApplication::buildDeskServices(QVariantMap &properties)
{
    m_permissionProbe = createDesktopPermissionProbe(
        [] { return CalendarReader::folderIn(appDefaults()); }, [] { return ContactsConnector::folderIn(appDefaults()); },
        m_container->accessibility(), m_container->desktopNotifier());
    m_permissions = new PermissionsMonitor(m_permissionProbe.get(), this);
    m_permissionsWindow = new PermissionsWindow(m_engine.get(), m_permissions);

    PermissionProbe *probe = m_permissionProbe.get();
    auto *assist = new AssistSettingsModel(m_container->hotkeyState(), {[probe] { return probe->granted(DesktopPermission::accessibility); },
                                               [this] {
                                                   if (m_fieldWatcher)
                                                       m_fieldWatcher->refresh();
                                               },
                                               isWaylandSession},
                                              this);
    auto *desktop = new SettingsModel({setLaunchAtLogin, DesktopEntry::autostartEnabled, &m_container->toaster()}, this);
    properties.insert(QStringLiteral("desktopSettings"), QVariant::fromValue<QObject *>(desktop));
    properties.insert(QStringLiteral("assistSettings"), QVariant::fromValue<QObject *>(assist));
    properties.insert(QStringLiteral("permissionsMonitor"), QVariant::fromValue<QObject *>(m_permissions));
    properties.insert(QStringLiteral("downloadsWatcher"), QVariant::fromValue<QObject *>(&m_container->downloads()));
    properties.insert(QStringLiteral("preferences"), QVariant::fromValue<QObject *>(&m_container->preferences()));
    properties.insert(QStringLiteral("serviceSettings"), QVariant::fromValue<QObject *>(&m_container->settings()));

    ComputerUseServices &computerUse = m_container->computerUse();
    m_computerUsePanel = std::make_unique<CUHUDPanel>(m_engine.get());
    CUHUDPanel *panel = m_computerUsePanel.get();
    computerUse.showPanel = [panel](std::shared_ptr<ComputerUseSession> session) { panel->show(std::move(session)); };
    computerUse.hidePanelLater = [panel](double seconds) { panel->hideLater(seconds); };
    computerUse.moveAway = [panel](QPointF point) { return panel->moveAway(point); };
    PermissionsWindow *permissionsWindow = m_permissionsWindow;
    computerUse.openPermissions = [permissionsWindow] { permissionsWindow->show(); };
    std::shared_ptr<UIDriver> driver = computerUse.driver;
    ComputerUseServices *services = &computerUse;
    auto *computerUseSettings = new ComputerUseSettings(
        {[driver] { return driver->isTrusted(); }, [driver] { return driver->unavailableReason(); },
         [services](const QString &language) {
             return computerUseFillLabels(services->fillItems ? services->fillItems(language) : QList<CUFillItem>(), language);
         }},
        this);
    properties.insert(QStringLiteral("computerUse"), QVariant::fromValue<QObject *>(computerUseSettings));

    TrayPanelEnvironment env;
    env.store = &m_container->store();
    env.navigator = &m_shell->navigator();
    env.holidays = &m_container->holidays();
    env.hotkeys = &m_container->hotkeyState();
    DataStore *store = &m_container->store();
    env.planRows = [store](const Day &today) { return planUpcomingRows(*store, today, currentLanguage()); };
    AppContainer *graph = m_container.get();
    env.selfPersonId = [graph] { return graph->selfPersonId(); };
    env.windows = &m_container->windows();
    env.openSettings = [this] { emit settingsRequested(); };
    env.quit = [] { QCoreApplication::quit(); };
    env.trayGeometry = [this]() -> std::optional<QRect> {
        if (!m_tray || !m_tray->isVisible() || m_tray->geometry().isEmpty())
            return std::nullopt;
        return m_tray->geometry();
    };
    // Floating, the dashboard is the "menubar" tool panel, so one tool panel at a time covers it.
    if (ToolPanelController *panel = ToolPanelController::byId(QStringLiteral("menubar"))) {
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Shell/TrayToolView.qml")), [this] {
                               return QVariantMap{
                                   {QStringLiteral("content"), QVariant::fromValue<QObject *>(m_trayPanel->content())}};
                           }});
        TrayPanelEnvironment::Floating floating;
        floating.show = [panel](TrayDashboardContent *content) {
            panel->show();
            if (QQuickItem *view = panel->panel() ? panel->panel()->view() : nullptr) {
                view->setProperty("content", QVariant::fromValue<QObject *>(content));
                QMetaObject::invokeMethod(view, "focusDashboard");
            }
        };
        floating.hide = [panel](bool restoreFocus) { panel->close(restoreFocus); };
        floating.visible = [panel] { return panel->isVisible(); };
        env.floating = std::move(floating);
    }
    m_trayPanel = new TrayPanelController(m_engine.get(), std::move(env));
}

void OndravaApplication::fillTrayMenu()
{
    m_trayMenu->clear();
    TrayDashboardContent *content = m_trayPanel->content();
    const QVariantList items = content->items();
    QString section;
    for (int i = 0; i < items.size(); ++i) {
        const QVariantMap item = items[i].toMap();
        if (item.value(QStringLiteral("section")).toString() != section) {
            section = item.value(QStringLiteral("section")).toString();
            m_trayMenu->addSection(TrayDashboardContent::sectionTitle(section));
        }
        QString text = item.value(QStringLiteral("title")).toString();
        const QString trailing = item.value(QStringLiteral("trailing")).toString();
        if (!trailing.isEmpty())
            text += u'\t' + trailing;
        QAction *action = m_trayMenu->addAction(text, content, [content, i] { content->activate(i); });
        action->setObjectName(item.value(QStringLiteral("id")).toString());
    }
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("打开岚朵"), content, &TrayDashboardContent::openMain)->setObjectName(QStringLiteral("menubar-open"));
    m_trayMenu->addAction(localizedText(QStringLiteral("设置")), content, &TrayDashboardContent::openSettings);
    m_trayMenu->addAction(tr("退出岚朵"), content, &TrayDashboardContent::quit);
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
        launchUpdateTasks(&m_container->updateAlert());
    }
}
