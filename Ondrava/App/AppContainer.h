#pragma once

#include "AXDriver.h"
#include "AppWindows.h"
#include "Clock.h"
#include "SelfPerson.h"
#include "Toaster.h"

#include <QStringList>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <QUrl>

#include <memory>

class AgentRunner;
class AssetDraftSlot;
class AssetRepository;
class AssetVault;
class OwnerAuthenticator;
class OwnerPasswordRequests;
class ConfigResolver;
class ServiceSettings;
class UserPreferences;
class CalculatorModel;
class AppCatalog;
class AppIconCache;
class LauncherUsage;
class LauncherFolders;
class UIDriver;
struct ComputerUseToolDeps;
class ComputerUsePanelRequests;
class ApplicationLauncher;
class MarkdownModel;
class ClipboardAccess;
class ClipboardStore;
class FormatterModel;
class OneShotQuestions;
class AfterTurnFollowUp;
class ContextLoader;
class DataStore;
class ModelList;
class CardActions;
class FamilySync;
class SelfBinding;
class SyncState;
class RecordSyncSource;
class ScopedSyncSource;
class SyncEngine;
class SyncEnginePair;
class FamilyCircleLink;
class CloudAccount;
class OAuthSignIn;
class BriefSchedule;
class NotificationCenter;
class Notifier;
class ReminderScheduler;
class HolidayStore;
class OpenAIClient;
class ReplyKeepAlive;
class ProactiveService;
class QDir;
class QNetworkAccessManager;
class AccessibilityBus;
class DesktopNotifier;
class HotkeyRegistrar;
class HotkeyState;
class SecretStore;
class SelectionCapture;
class ServiceKeys;
class SearchAutoProbe;
class RegionSource;
class StoredRegion;
class SearchBackends;
class SpeechRecognizer;
class IdleInhibitor;
class ToolRegistry;
class ToolGate;
class ActivationSequence;
class AddressBook;
class TaskLists;
class CalendarStore;
class FolderChooser;
class DataSources;
class CalendarReader;
class Connectors;
class DesktopAlarms;
class PlanFigures;
class PlanRepository;
class DownloadsWatcher;
class FilingCoordinator;
class DocumentHandOver;
class UpdateAlert;
class WindowActivation;
class ToolPanels;
class Appearance;
class AppLinks;
class AppRouter;
class AppDelegate;
class AppScreens;
class MainWindowShell;
class RefreshTimer;
class QQmlApplicationEngine;

// Builds and owns every long-lived service of the application, in one place and in the
// order they depend on each other. Screens reach the services through it.
class AppContainer : public QObject
{
    Q_OBJECT

public:
    using StoreOpener = std::function<std::unique_ptr<DataStore>(QString *error)>;

    // The desktop services the graph reaches. The application hands in the desktop's own;
    // tests hand in doubles. Left empty, a service keeps what the process already has.
    struct Deps
    {
        // The keyring of the model services' keys, the vault and the sync circles; none: the
        // process's default keyring (the program always hands in the desktop's).
        std::shared_ptr<SecretStore> secrets;
        // The desktop's notifications; none shows nothing.
        std::shared_ptr<DesktopNotifier> notifier;
        // Keeps the machine from idling into sleep while a reply streams; none holds nothing.
        std::shared_ptr<IdleInhibitor> idleInhibitor;
        // Voice input's recogniser; none recognises no language.
        std::shared_ptr<SpeechRecognizer> speechRecognizer;
        // The desktop's global key grabs; none when the session has none (not X11).
        std::shared_ptr<HotkeyRegistrar> hotkeys;
        // The accessibility bus switch the permission rows read; none reads as off.
        std::shared_ptr<AccessibilityBus> accessibility;
        // Other applications' selection, focus and keys, for quick ask, autofill and the clipboard
        // history; none reads and types nothing.
        std::shared_ptr<SelectionCapture> selection;
        // Who confirms the owner wherever something secret is shown; none asks polkit, or the
        // application's own password prompt where no agent can ask.
        std::shared_ptr<OwnerAuthenticator> ownerAuthenticator;
        // The user's address books, task lists and calendars, and the folder chooser that asks
        // for their folders; none reads nothing and asks nobody.
        std::shared_ptr<AddressBook> addressBook;
        std::shared_ptr<TaskLists> taskLists;
        std::shared_ptr<CalendarStore> calendars;
        std::shared_ptr<FolderChooser> folderChooser;
        // The clipboard the history watches; none keeps no history.
        std::shared_ptr<ClipboardAccess> clipboard;
        // Starts installed applications; none starts them through GIO.
        std::shared_ptr<ApplicationLauncher> applicationLauncher;
        // The folders of desktop entries the catalogue lists; none: the XDG data folders.
        QStringList applicationFolders;
        // Makes what the computer-use agent drives other applications through, over the installed
        // applications it may open; none drives nothing.
        std::function<std::shared_ptr<UIDriver>(AXDriver::Options)> makeUIDriver;
        // The wall clock every feature reads the time and the day from; none: the system's.
        std::shared_ptr<const Clock> clock;
        // The family circle's clock (ms since 1970) and the delay before a rotation a member's
        // own leave makes due (seconds); none: the wall clock and a random 0…30 s.
        std::function<qint64()> familyClock;
        std::function<double()> familyRotateDelay;
        // What the interface thread does while it waits for a worker during the build (the
        // program: lets the main window's QML go on loading); none just waits.
        std::function<void()> whileWaiting;
        // The sync bookkeeping files already opening beside a store on disk, started with the
        // store and taken by the first build; none: they open once the store is open, beside it.
        std::shared_ptr<struct SyncStatesOpening> syncStates;
    };

    // The graph over the store on disk. Null when the store cannot be opened; `error` says
    // why, for the user.
    // `detail` receives the store's technical text of a failure, for a details section.
    // `whileWaiting` as in Deps.
    static std::unique_ptr<AppContainer> open(QString *error, QString *detail = nullptr,
                                              std::function<void()> whileWaiting = {});
    // The same graph over a store and desktop services of the caller's choosing (tests: in memory).
    static std::unique_ptr<AppContainer> make(const StoreOpener &openStore, QString *error,
                                              const Deps &deps = {});
    ~AppContainer() override;

    DataStore &store() const { return *m_store; }
    // The keyring every secret of this graph is kept in.
    const std::shared_ptr<SecretStore> &secrets() const { return m_secrets; }
    UserPreferences &preferences() const { return *m_preferences; }
    ServiceSettings &settings() const { return *m_settings; }
    ConfigResolver &configs() const { return *m_configs; }
    SearchBackends &searchBackends() const { return *m_searchBackends; }
    ModelList &modelList() const { return *m_modelList; }
    QNetworkAccessManager &session() const { return *m_session; }
    OpenAIClient &llm() const { return *m_llm; }
    OpenAIClient &vision() const { return *m_vision; }
    ContextLoader &context() const { return *m_context; }
    // This device's data-source switches, the calendar reader and the connectors.
    DataSources &sources() const { return *m_sources; }
    CalendarReader &calendarReader() const { return *m_calendarReader; }
    Connectors &connectors() const { return *m_connectors; }
    DesktopAlarms &alarms() const { return *m_alarms; }
    ToolRegistry &registry() const { return *m_registry; }
    PlanRepository &plans() const { return *m_plans; }
    std::shared_ptr<PlanRepository> sharedPlans() const { return m_plans; }
    // The plans' figures every screen reads, worked out off the window's thread.
    PlanFigures &planFigures() const { return *m_planFigures; }
    AfterTurnFollowUp &followUp() const { return *m_followUp; }
    AgentRunner &runner() const { return *m_runner; }
    NotificationCenter &notifications() const { return *m_notifications; }
    Notifier &notifier() const { return *m_notifier; }
    ReminderScheduler &scheduler() const { return *m_scheduler; }
    // China's holiday arrangements for the calendar and the tray, refreshed weekly.
    HolidayStore &holidays() const { return *m_holidays; }
    ProactiveService &proactive() const { return *m_proactive; }
    OneShotQuestions &oneShotQuestions() const { return *m_oneShotQuestions; }
    // Files dropped on the window, opened with the program or taken from Downloads.
    FilingCoordinator &filing() const { return *m_filing; }
    // Where the filing flow leaves a new document's draft for the document screen.
    DocumentHandOver &documentHandOver() const { return *m_documentHandOver; }
    DownloadsWatcher &downloads() const { return *m_downloads; }
    // Held by the chat while a reply streams.
    const std::shared_ptr<ReplyKeepAlive> &replyKeepAlive() const { return m_replyKeepAlive; }
    // The recogniser behind every voice input of the application.
    const std::shared_ptr<SpeechRecognizer> &speechRecognizer() const { return m_speechRecognizer; }
    // The desktop services the application object and the permission rows use.
    const std::shared_ptr<HotkeyRegistrar> &hotkeys() const { return m_hotkeys; }
    // The features' key grabs on `hotkeys()`, with each one's last error.
    HotkeyState &hotkeyState() const { return *m_hotkeyState; }
    const std::shared_ptr<AccessibilityBus> &accessibility() const { return m_accessibility; }
    // Other applications' selection, focus and keys.
    const std::shared_ptr<SelectionCapture> &selection() const { return m_selection; }
    const std::shared_ptr<DesktopNotifier> &desktopNotifier() const { return m_desktopNotifier; }
    // The sync bookkeeping of the personal ("sync.sqlite") and the family ("family.sqlite")
    // circle; a database that could not be opened says so through isOpen()/errorString().
    SyncState &syncState() const { return *m_syncState; }
    // What stops the personal circle from syncing at all: its database cannot be opened, or
    // there is no relay address. Empty when nothing does.
    QString personalSyncProblem() const;
    SyncState &familyState() const { return *m_familyState; }
    SelfBinding &selfBinding() const { return *m_selfBinding; }
    // The chat's card buttons and card refresh, made after the tool registry.
    const std::shared_ptr<CardActions> &cardActions() const { return m_cardActions; }
    // The family circle: its observable state and every family operation, for the screens.
    FamilySync &family() const { return *m_family; }
    // The person record that stands for the user in the family, when it exists.
    const SelfPerson &selfPerson() const { return *m_selfPerson; }
    const Clock &clock() const { return *m_clock; }
    // The user's region: the stored choice, else the system's.
    const RegionSource &region() const;
    // After every screen action that changed family data: the family state now, reminders
    // and a sync pass in the background. Never waits, never fails.
    void familyChanged();
    // The engines of the two circles; the family one stays off until family sharing attaches.
    SyncEngine &syncEngine() const { return *m_syncEngine; }
    SyncEngine &familyEngine() const { return *m_familyEngine; }
    // The personal circle's view of the records.
    ScopedSyncSource &personalSyncSource() const { return *m_personalScope; }
    // The cloud account over the personal circle, and its Apple and Google sign-in.
    CloudAccount &cloudAccount() const { return *m_cloud; }
    // The desk tools' models: every view of a tool shows its one model.
    CalculatorModel &calculator() const { return *m_calculator; }
    // The installed applications (scanned from the first launcher showing or launch pass on) and
    // what starts them: the launcher's, and any other role's that opens applications.
    AppCatalog &appCatalog() const { return *m_appCatalog; }
    // Their icons, read ahead after every scan.
    AppIconCache &appIcons() const { return *m_appIcons; }
    // How often each application was started, and the launcher's folders (in memory when the store is).
    LauncherUsage &launcherUsage() const { return *m_launcherUsage; }
    LauncherFolders &launcherFolders() const { return *m_launcherFolders; }
    // The computer-use agent's services, with what a run asks of its heads-up panel.
    ComputerUseToolDeps &computerUse() const { return *m_computerUse; }
    ComputerUsePanelRequests &computerUsePanel() const { return *m_computerUsePanel; }
    ApplicationLauncher &applicationLauncher() const { return *m_applicationLauncher; }
    // The process's one vault, the draft a chat message left for the asset editor, and the
    // vault's gateway to the store.
    AssetVault &assetVault() const { return *m_assetVault; }
    // The one owner check every screen asks.
    const std::shared_ptr<OwnerAuthenticator> &ownerAuthenticator() const { return m_ownerAuthenticator; }
    // What the owner check asks the window's own password prompt, where no polkit agent can ask;
    // the window side answers. A check the environment handed in that is not polkit keeps its own.
    OwnerPasswordRequests &ownerPasswordRequests() const { return *m_ownerPasswordRequests; }
    AssetDraftSlot &assetDraft() const { return *m_assetDraft; }
    AssetRepository &assets();
    MarkdownModel &markdown() const { return *m_markdown; }
    ClipboardStore &clipboardHistory() const { return *m_clipboardHistory; }
    FormatterModel &formatter() const { return *m_formatter; }
    // The desk tools' floating panels of this graph, whose views the application fills.
    ToolPanels &toolPanels() const { return *m_toolPanels; }
    // Brings another application's window back to the front (the panels' focus handed back).
    WindowActivation &windowActivation() const { return *m_windowActivation; }
    // The offer of a newer version that the main window shows.
    UpdateAlert &updateAlert() const { return *m_updateAlert; }
    // What the features ask of the windows (the main window forward, its chat on a prompt); the
    // application answers the requests once it has its windows, and until then nothing comes up.
    AppWindowRequests &windows() const { return *m_windows; }
    // The windows' toast stack: every feature's short messages, which the main window's views show.
    Toaster &toaster() const { return *m_toaster; }
    // The light or dark appearance every window of the program is drawn in.
    Appearance &appearance() const { return *m_appearance; }
    // The program's "ondrava:" links, and where the links and the ask requests from outside
    // leave what the main window takes.
    AppLinks &links() const { return *m_links; }
    AppRouter &router() const { return *m_router; }

    // Which tools the agent sees and how each may run.
    const ToolGate &toolGate() const { return *m_toolGate; }

    // What runs on every activation of the application and on the refresh timer.
    ActivationSequence &activation() const { return *m_activation; }
    QCoro::Task<void> start();
    QCoro::Task<void> periodicRefresh();

    // What the main window's first frame does not need: the sleep and resume watch, whose
    // system-bus connection blocks for a few milliseconds. Once; later calls do nothing.
    void watchSystemPower();

    // The window side of the graph, once the main window's engine exists: the delegate that
    // tells the windows' requests about the main window, the refresh timer, the screens over
    // this graph and the main window loaded from them. Once per graph.
    void buildScreens(QQmlApplicationEngine &engine);
    // The window side goes, after its windows closed and their engine went.
    void releaseScreens();
    AppDelegate &delegate() const { return *m_delegate; }
    RefreshTimer &refreshTimer() const { return *m_refreshTimer; }
    AppScreens &screens() const { return *m_screens; }
    MainWindowShell &shell() const { return *m_shell; }

private:
    // The builders of build(), one per feature, in the order they run: each makes what its
    // feature owns over what the earlier ones made.
    void buildModelClients();
    void buildSources(const Deps &deps, bool inMemory);
    void buildAssistant(const Deps &deps);
    void buildNotices(bool inMemory, const QDir &dataDir);
    void buildFiling();
    void buildDesk(const Deps &deps, bool inMemory, const QDir &dataDir);
    void buildSyncEngines(bool inMemory, const Deps &deps);
    void buildCloudAccount();
    AppContainer() = default;
    bool build(const StoreOpener &openStore, QString *error, const Deps &deps);

    // First, so that it outlives every feature that shows a toast.
    std::unique_ptr<Toaster> m_toaster = std::make_unique<Toaster>(nullptr);
    std::unique_ptr<SelfPerson> m_selfPerson;
    // The clock handed in, kept while the graph lives; the system's when none was.
    std::shared_ptr<const Clock> m_givenClock;
    const Clock *m_clock = &Clock::system();
    std::shared_ptr<SecretStore> m_secrets;
    // This graph's model-service keys over `m_secrets`.
    std::shared_ptr<ServiceKeys> m_keys;
    std::unique_ptr<QNetworkAccessManager> m_session;
    std::unique_ptr<QNetworkAccessManager> m_searchSession;
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<StoredRegion> m_region;
    std::unique_ptr<ConfigResolver> m_configs;
    std::unique_ptr<UserPreferences> m_preferences;
    std::unique_ptr<ServiceSettings> m_settings;
    std::unique_ptr<SearchBackends> m_searchBackends;
    std::unique_ptr<ModelList> m_modelList;
    std::shared_ptr<OpenAIClient> m_llm;
    std::unique_ptr<SearchAutoProbe> m_searchAutoProbe;
    std::shared_ptr<OpenAIClient> m_vision;
    std::unique_ptr<DataSources> m_sources;
    std::unique_ptr<CalendarReader> m_calendarReader;
    std::unique_ptr<Connectors> m_connectors;
    std::unique_ptr<DesktopAlarms> m_alarms;
    std::unique_ptr<ContextLoader> m_context;
    std::shared_ptr<PlanRepository> m_plans;
    std::unique_ptr<PlanFigures> m_planFigures;
    std::unique_ptr<DocumentHandOver> m_documentHandOver;
    std::unique_ptr<FilingCoordinator> m_filing;
    std::unique_ptr<DownloadsWatcher> m_downloads;
    std::unique_ptr<ToolGate> m_toolGate;
    std::unique_ptr<ToolRegistry> m_registry;
    std::unique_ptr<AgentRunner> m_runner;
    std::unique_ptr<AfterTurnFollowUp> m_followUp;
    std::unique_ptr<NotificationCenter> m_notifications;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<BriefSchedule> m_briefSchedule;
    std::unique_ptr<ReminderScheduler> m_scheduler;
    std::unique_ptr<HolidayStore> m_holidays;
    bool m_watchingPower = false;
    std::unique_ptr<ProactiveService> m_proactive;
    std::unique_ptr<OneShotQuestions> m_oneShotQuestions;
    std::shared_ptr<ReplyKeepAlive> m_replyKeepAlive;
    std::shared_ptr<SpeechRecognizer> m_speechRecognizer;
    std::shared_ptr<HotkeyRegistrar> m_hotkeys;
    std::unique_ptr<HotkeyState> m_hotkeyState;
    std::shared_ptr<AccessibilityBus> m_accessibility;
    std::shared_ptr<SelectionCapture> m_selection;
    std::shared_ptr<DesktopNotifier> m_desktopNotifier;
    std::unique_ptr<SyncState> m_syncState;
    QString m_relayProblem;
    std::unique_ptr<SyncState> m_familyState;
    std::unique_ptr<RecordSyncSource> m_recordSource;
    std::unique_ptr<ScopedSyncSource> m_familyScope;
    std::unique_ptr<ScopedSyncSource> m_personalScope;
    // Outlives both engines, which find each other in it.
    std::unique_ptr<SyncEnginePair> m_enginePair;
    std::unique_ptr<FamilyCircleLink> m_familyLink;
    std::unique_ptr<SyncEngine> m_familyEngine;
    // Built over the family engine before the personal one, attached to it afterwards.
    std::unique_ptr<FamilySync> m_family;
    std::unique_ptr<SyncEngine> m_syncEngine;
    std::unique_ptr<SelfBinding> m_selfBinding;
    std::unique_ptr<OAuthSignIn> m_oauth;
    std::unique_ptr<CloudAccount> m_cloud;
    std::shared_ptr<CardActions> m_cardActions;
    std::unique_ptr<CalculatorModel> m_calculator;
    std::unique_ptr<AppCatalog> m_appCatalog;
    std::unique_ptr<AppIconCache> m_appIcons;
    std::unique_ptr<LauncherUsage> m_launcherUsage;
    std::unique_ptr<LauncherFolders> m_launcherFolders;
    std::unique_ptr<ComputerUsePanelRequests> m_computerUsePanel;
    std::unique_ptr<ComputerUseToolDeps> m_computerUse;
    void buildComputerUse(const Deps &deps);
    std::shared_ptr<ApplicationLauncher> m_applicationLauncher;
    std::shared_ptr<OwnerAuthenticator> m_ownerAuthenticator;
    std::shared_ptr<OwnerPasswordRequests> m_ownerPasswordRequests;
    std::unique_ptr<AssetVault> m_assetVault;
    std::unique_ptr<AssetDraftSlot> m_assetDraft;
    std::unique_ptr<AssetRepository> m_assets;
    std::unique_ptr<MarkdownModel> m_markdown;
    std::shared_ptr<ClipboardAccess> m_clipboard;
    std::unique_ptr<ClipboardStore> m_clipboardHistory;
    std::unique_ptr<FormatterModel> m_formatter;
    std::unique_ptr<UpdateAlert> m_updateAlert;
    std::unique_ptr<WindowActivation> m_windowActivation;
    std::unique_ptr<ToolPanels> m_toolPanels;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<AppLinks> m_links;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<ActivationSequence> m_activation;
    std::unique_ptr<AppWindowRequests> m_windows = std::make_unique<AppWindowRequests>();
    // Last, so that they go first: they hold the services above.
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<RefreshTimer> m_refreshTimer;
    std::unique_ptr<AppScreens> m_screens;
    std::unique_ptr<MainWindowShell> m_shell;
};
