#include "AppContainer.h"

#include "AccessibilityBus.h"
#include "AppCatalog.h"
#include "AppDelegate.h"
#include "AppScreens.h"
#include "MainWindowShell.h"
#include "RefreshTimer.h"
#include "AppIconCache.h"
#include "LauncherFolders.h"
#include "LauncherUsage.h"
#include "AutoFillController.h"
#include "AXDriver.h"
#include "ComputerUseSession.h"
#include "ComputerUseTools.h"
#include <QCoro/QCoroTimer>
#include "FillItem.h"
#include "DesktopApplications.h"
#include "AgentRunner.h"
#include "AppDataDirectory.h"
#include "AppDefaults.h"
#include "ConfigResolver.h"
#include "FirstLaunch.h"
#include "AssetDraft.h"
#include "AssetRepository.h"
#include "AssetTools.h"
#include "AssetVault.h"
#include "FamilySync.h"
#include "FamilyMoves.h"
#include "OneShotQuestions.h"
#include "AddressOpener.h"
#include "CalculatorModel.h"
#include "MarkdownModel.h"
#include "ClipboardAccess.h"
#include "ClipboardStore.h"
#include "FormatterModel.h"
#include "Appearance.h"
#include "AfterTurnFollowUp.h"
#include "ContextLoader.h"
#include "DataStore.h"
#include "DataTools.h"
#include "DesktopNotifier.h"
#include "HotkeyRegistrar.h"
#include "HotkeyFeature.h"
#include "LibSecretStore.h"
#include "LocalImage.h"
#include "ModelList.h"
#include "NativeTools.h"
#include "BriefSchedule.h"
#include "HolidayStore.h"
#include "Notifier.h"
#include "OwnerAuthenticator.h"
#include "PlatformShims.h"
#include "RecordCardActions.h"
#include "ReminderScheduler.h"
#include "AppLanguage.h"
#include "AddressBook.h"
#include "CalendarEventsTool.h"
#include "CalendarReader.h"
#include "CalendarStore.h"
#include "Connectors.h"
#include "DataSources.h"
#include "DeviceStores.h"
#include "DesktopAlarms.h"
#include "NativeTools.h"
#include "FolderAccess.h"
#include "SourceContext.h"
#include "TaskLists.h"
#include "SystemPower.h"
#include "OpenAIClient.h"
#include "PersistentStore.h"
#include "Person.h"
#include "PlanRecord.h"
#include "PlanFigures.h"
#include "PlanRepository.h"
#include "PlanReminders.h"
#include "PlanTexts.h"
#include "ProfileEntry.h"
#include "PlanTools.h"
#include "ProactiveService.h"
#include "StoredRegion.h"
#include "ReplyKeepAlive.h"
#include "DownloadsWatcher.h"
#include "FilingCoordinator.h"
#include "TextRecognizer.h"
#include "UpdateAlert.h"
#include "WindowActivation.h"
#include "SearchAutoProbe.h"
#include "SearchBackends.h"
#include "SecretStore.h"
#include "SelectionCapture.h"
#include "SelfBinding.h"
#include "SelfIdentity.h"
#include "ServiceKeys.h"
#include "ServiceSettings.h"
#include "SpeechRecognizer.h"
#include "RecordSyncSource.h"
#include "RelayClient.h"
#include "ScopedSyncSource.h"
#include "SyncEngine.h"
#include "SyncEnginePair.h"
#include "AppLinks.h"
#include "AppRouter.h"
#include "FamilyScreens.h"
#include "SyncScreens.h"
#include "CloudAccount.h"
#include "OAuthSignIn.h"
#include "SyncKeys.h"
#include "SyncState.h"
#include "LocalImage.h"
#include "ToolShown.h"
#include "ToolPanels.h"
#include "UserPreferences.h"
#include "WebSearchTool.h"
#include "ToolGate.h"
#include "PlanDigest.h"
#include "ActivationSequence.h"
#include "SyncEntities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QPointer>

#include <future>

namespace {

QCoro::Task<std::optional<JSONObject>> noAnswer()
{
    co_return std::nullopt;
}

// The person the family's binding names; nobody until the family engine is built, which comes
// after the tools and the scheduler that ask.
class BoundSelfPerson final : public SelfPerson
{
public:
    explicit BoundSelfPerson(const std::unique_ptr<FamilySync> &family) : m_family(family) {}
    std::optional<qint64> id() const override { return m_family ? m_family->moves().selfPersonId() : std::nullopt; }

private:
    const std::unique_ptr<FamilySync> &m_family;
};

} // namespace

namespace {

// Lets the waiting caller do a step of its own, if it has any.
void serveOnce(const std::function<void()> &whileWaiting)
{
    if (whileWaiting)
        whileWaiting();
}

// Waits for a worker in short slices and serves `whileWaiting` between them; `ready(slice)`
// waits at most a slice and says whether the worker is done.
template<typename Ready>
void serveUntil(const Ready &ready, const std::function<void()> &whileWaiting)
{
    constexpr auto slice = std::chrono::microseconds(500);
    while (whileWaiting && !ready(slice))
        whileWaiting();
}

template<typename T>
T awaitWorker(std::future<T> &working, const std::function<void()> &whileWaiting)
{
    serveUntil([&](auto slice) { return working.wait_for(slice) == std::future_status::ready; }, whileWaiting);
    return working.get();
}

std::future<std::unique_ptr<SyncState>> openSyncStateAt(const QString &path, std::shared_ptr<SecretStore> keyring)
{
    return std::async(std::launch::async, [path, keyring = std::move(keyring)] { return SyncState::open(path, keyring); });
}

} // namespace

struct SyncStatesOpening
{
    std::future<std::unique_ptr<SyncState>> personal;
    std::future<std::unique_ptr<SyncState>> family;
    // The files (with SQLite's companions) that did not exist before the opening started.
    QStringList created;

    bool pending() const { return personal.valid() && family.valid(); }

    // Waits for the opens nobody took and removes what they created: a start that stops
    // before it needs them leaves the data folder as it found it.
    void abandon(const std::function<void()> &whileWaiting)
    {
        for (auto *opening : {&personal, &family})
            if (opening->valid())
                awaitWorker(*opening, whileWaiting).reset();
        for (const QString &file : std::as_const(created))
            QFile::remove(file);
        created.clear();
    }
};

namespace {

// Starts opening the personal and the family sync bookkeeping in the folder `dir`, each on a
// worker; an empty `dir` opens both in memory.
SyncStatesOpening startSyncStates(const QString &dir, const std::shared_ptr<SecretStore> &keyring)
{
    SyncStatesOpening opening;
    const auto start = [&](const QString &name) {
        if (dir.isEmpty())
            return openSyncStateAt(QString(), keyring);
        const QString path = QDir(dir).filePath(name);
        for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                                    path + QStringLiteral("-journal")})
            if (!QFileInfo::exists(file))
                opening.created << file;
        return openSyncStateAt(path, keyring);
    };
    opening.personal = start(QStringLiteral("sync.sqlite"));
    opening.family = start(QStringLiteral("family.sqlite"));
    return opening;
}

// The chat context's calendar block: 3 days, 12 lines; none without a reader.
QCoro::Task<QStringList> calendarBlock(const CalendarReader *reader, Day day)
{
    if (!reader)
        co_return QStringList();
    QCoro::Task<QList<SourceContext::Event>> reading = reader->readEvents(day, 3);
    co_return SourceContext::calendarSummary(co_await reading, 12);
}

} // namespace

std::unique_ptr<AppContainer> AppContainer::open(QString *error, QString *detail, std::function<void()> whileWaiting)
{
    // The store's file work (on a new home: creating it, with disk syncs) runs on a worker
    // while the desktop services are made.
    auto opening = std::make_shared<DataStore::Opening>(DataStore::startOpening(DataStore::defaultPath()));
    Deps deps;
    deps.secrets = std::make_shared<LibSecretStore>();
    // So do the sync bookkeeping files beside it (on a new home, more disk syncs).
    deps.syncStates =
        std::make_shared<SyncStatesOpening>(startSyncStates(appDataDirectory(), deps.secrets));
    deps.notifier = std::make_shared<FreedesktopNotifier>();
    deps.addressBook = std::make_shared<VcardAddressBook>([] { return ContactsConnector::folderIn(appDefaults()); });
    deps.taskLists = std::make_shared<VdirTaskLists>([] { return RemindersConnector::folderIn(appDefaults()); });
    deps.calendars = std::make_shared<VdirCalendarStore>(
        [] { return CalendarReader::folderIn(appDefaults()); },
        [] { return CalendarReader::ownAddressesIn(appDefaults()); });
    deps.folderChooser = std::make_shared<DialogFolderChooser>();
    serveOnce(whileWaiting);
    deps.idleInhibitor = std::make_shared<LogindIdleInhibitor>();
    deps.speechRecognizer = createSystemSpeechRecognizer();
    deps.hotkeys = createX11HotkeyRegistrar();
    auto accessibility = std::make_shared<DBusAccessibilityBus>();
    // The window's settings rows and panels read it before the map.
    accessibility->readAhead();
    deps.accessibility = accessibility;
    deps.clipboard = std::make_shared<QtClipboardAccess>();
    deps.selection = SelectionCapture::desktop();
    deps.makeUIDriver = createDesktopUIDriver;
    deps.whileWaiting = whileWaiting;
    auto container = make(
        [opening, detail, whileWaiting](QString *openError) {
            serveUntil([&](auto slice) { return opening->ready(slice); }, whileWaiting);
            return opening->finish(openError, detail);
        },
        error, deps);
    if (!container)
        deps.syncStates->abandon(whileWaiting);
    return container;
}

std::unique_ptr<AppContainer> AppContainer::make(const StoreOpener &openStore, QString *error,
                                                 const Deps &deps)
{
    std::unique_ptr<AppContainer> container(new AppContainer);
    if (!container->build(openStore, error, deps))
        return nullptr;
    return container;
}

const RegionSource &AppContainer::region() const
{
    return *m_region;
}

QString AppContainer::personalSyncProblem() const
{
    if (m_syncState && !m_syncState->isOpen())
        return tr("同步记录无法打开，这台设备暂不同步：%1").arg(m_syncState->errorString());
    return m_relayProblem;
}

bool AppContainer::build(const StoreOpener &openStore, QString *error, const Deps &deps)
{
    // Between the longer steps the waiting caller is served too (the window's QML loader waits
    // for this thread at every module it imports), not only while a worker is awaited.
    const auto serve = [&deps] { serveOnce(deps.whileWaiting); };
    m_selfPerson = std::make_unique<BoundSelfPerson>(m_family);
    m_givenClock = deps.clock;
    if (m_givenClock)
        m_clock = m_givenClock.get();
    m_secrets = deps.secrets ? deps.secrets : secretStore();
    m_keys = ServiceKeys::create(m_secrets);
    m_session = std::make_unique<QNetworkAccessManager>();
    m_searchSession = std::make_unique<QNetworkAccessManager>();

    m_configs = std::make_unique<ConfigResolver>(appDefaults(), *m_keys);
    m_preferences = std::make_unique<UserPreferences>(appDefaults());
    m_settings = std::make_unique<ServiceSettings>(*m_configs);
    // The desktop's light or dark preference is asked now and read when the window is made.
    m_appearance = std::make_unique<Appearance>();
    serve();
    // The notifier comes early: every later service may post through it.
    // Where no polkit agent answers, the owner types the login password into the window's
    // prompt, which answers these requests once it is made.
    m_ownerPasswordRequests = std::make_shared<OwnerPasswordRequests>();
    if (deps.ownerAuthenticator) {
        m_ownerAuthenticator = deps.ownerAuthenticator;
        // A polkit check handed in asks through the window's prompt too.
        if (auto polkit = std::dynamic_pointer_cast<PolkitOwnerAuthenticator>(m_ownerAuthenticator))
            polkit->setPrompt(m_ownerPasswordRequests);
    } else {
        m_ownerAuthenticator = std::make_shared<PolkitOwnerAuthenticator>(
            PolkitOwnerAuthenticator::Bus::system, QString::fromLatin1(PolkitOwnerAuthenticator::Service),
            m_ownerPasswordRequests);
    }
    m_desktopNotifier = deps.notifier ? deps.notifier : std::make_shared<NullDesktopNotifier>();
    m_notifications = std::make_unique<NotificationCenter>(
        QDir(appDataDirectory()).filePath(QStringLiteral("notifications.json")), m_desktopNotifier, *m_clock);
    m_notifier = std::make_unique<Notifier>(*m_notifications, appDefaults());
    m_searchBackends = std::make_unique<SearchBackends>(m_searchSession.get());
    m_modelList = std::make_unique<ModelList>(m_session.get(), *m_clock);

    serve();
    m_store = openStore(error);
    if (!m_store)
        return false;
    m_region = std::make_unique<StoredRegion>(*m_store);

    serve();
    // The vault locks itself after two idle minutes on the system clock.
    AssetVault::Deps vault;
    vault.idleSeconds = 120;
    vault.owner = m_ownerAuthenticator;
    vault.secrets = m_secrets;
    // No secret is shown in clear while the computer-use agent acts on the screen and captures it.
    vault.revealBlocked = [] {
        const ComputerUseSession *run = ComputerUseSession::current();
        return run && run->phase().isRunning();
    };
    m_assetVault = std::make_unique<AssetVault>(std::move(vault));
    m_assetDraft = std::make_unique<AssetDraftSlot>();

    // The sync bookkeeping lives beside the store: on disk with a store on disk, in memory
    // with one in memory. A file that cannot be opened is reported by its state, not replaced.
    // Each opens on a worker of its own while the model clients are built (a new file costs
    // disk syncs; the program starts them with the store); the engines over them and the family
    // come next, before the plans, tools and screens that hand their links and people to them.
    const bool inMemory = m_store->path() == QLatin1String(PersistentStore::inMemory);
    const QDir dataDir(appDataDirectory());
    // Opens handed in are taken once; a later build of the same environment opens its own.
    SyncStatesOpening syncStates = deps.syncStates && deps.syncStates->pending()
        ? std::move(*deps.syncStates)
        : startSyncStates(inMemory ? QString() : dataDir.path(), m_secrets);

    buildModelClients();

    m_syncState = awaitWorker(syncStates.personal, deps.whileWaiting);
    m_familyState = awaitWorker(syncStates.family, deps.whileWaiting);
    for (SyncState *state : {m_syncState.get(), m_familyState.get()})
        if (!state->isOpen())
            qWarning("%s", qPrintable(state->errorString()));
    buildSyncEngines(inMemory, deps);
    m_selfBinding = std::make_unique<SelfBinding>(*m_family);

    serve();
    buildSources(deps, inMemory);

    buildAssistant(deps);

    serve();
    buildNotices(inMemory, dataDir);
    serve();
    buildFiling();
    serve();
    m_speechRecognizer = deps.speechRecognizer ? deps.speechRecognizer
                                                      : std::make_shared<NullSpeechRecognizer>();
    serve();
    buildDesk(deps, inMemory, dataDir);

    serve();
    buildCloudAccount();
    ActivationSequence::Deps activation;
    activation.store = m_store.get();
    activation.toasts = m_toaster.get();
    activation.preferences = m_preferences.get();
    activation.configs = m_configs.get();
    activation.searchProbe = m_searchAutoProbe.get();
    activation.holidays = m_holidays.get();
    activation.cloud = m_cloud.get();
    activation.sync = m_syncEngine.get();
    activation.connectors = m_connectors.get();
    activation.calendarReader = m_calendarReader.get();
    activation.scheduler = m_scheduler.get();
    activation.proactive = m_proactive.get();
    activation.clock = m_clock;
    m_activation = std::make_unique<ActivationSequence>(activation);

    serve();
    FirstLaunch::settle(*m_preferences, *m_store);
    m_store->seedDefaultCards(m_preferences->onboarded());

    SearchAutoProbe *probe = m_searchAutoProbe.get();
    const auto probeNow = [probe, clock = m_clock] { probe->run(clock->now().toUTC()); };
    connect(m_settings.get(), &ServiceSettings::providersChanged, probe, probeNow);
    // Without consent nothing is probed; with it, the services waiting for a probe are asked.
    connect(m_preferences.get(), &UserPreferences::aiConsentChanged, probe, probeNow);
    probeNow();
    return true;
}

void AppContainer::buildModelClients()
{
    const ConfigResolver *configs = m_configs.get();
    m_llm = std::make_shared<OpenAIClient>(m_session.get(), [configs]() -> QCoro::Task<LLMConfig> {
        QCoro::Task<LLMConfig> loading = configs->loadConfig(configs->storedActive());
        LLMConfig config = co_await loading;
        co_return config;
    });
    SearchBackends *searchBackends = m_searchBackends.get();
    m_searchAutoProbe = std::make_unique<SearchAutoProbe>(
        m_settings.get(), m_preferences.get(),
        [searchBackends](LLMConfig config) { return searchBackends->probe(std::move(config)); });
    m_vision = std::make_shared<OpenAIClient>(m_session.get(), [configs]() -> QCoro::Task<LLMConfig> {
        QCoro::Task<LLMConfig> loading = configs->loadVisionConfig();
        LLMConfig config = co_await loading;
        co_return config;
    });
    m_oneShotQuestions = std::make_unique<OneShotQuestions>(m_llm, m_vision, *m_region, *m_clock);
}

void AppContainer::buildSources(const Deps &deps, bool inMemory)
{
    // The alarms post through the notifier; the alarm tool and the alarm card set them.
    m_alarms = std::make_unique<DesktopAlarms>(*m_notifier, appDefaults());
    // Alarms of the old list, which nothing delivered, move to the center once.
    if (!inMemory)
        m_alarms->adoptAlarmList(alarmListPath());
    m_sources = std::make_unique<DataSources>(*m_store, appDefaults());
    m_calendarReader =
        std::make_unique<CalendarReader>(deps.calendars, deps.folderChooser, appDefaults());
    m_connectors = std::make_unique<Connectors>(deps.addressBook, deps.taskLists, appDefaults(),
                                                deps.folderChooser);

    // The calendar block: 3 days, 12 lines, while calendar reading is on.
    m_context = std::make_unique<ContextLoader>(
        *m_store, *m_preferences, *m_configs,
        *m_selfPerson,
        [sources = m_sources.get(), reader = m_calendarReader.get()](Day day) {
            return calendarBlock(sources->calendarRead() ? reader : nullptr, day);
        },
        planDigestItems);

    // A plan's person link set here replaces the one sync still waits to resolve for it.
    m_plans = std::make_shared<PlanRepository>(*m_store, [state = m_syncState.get()](const QString &uid) {
        state->clearPendingRef(QStringLiteral("plans"), uid, QStringLiteral("personUid"));
    });
    // Worked out on a worker while the rest of the graph and the window are made.
    m_planFigures = std::make_unique<PlanFigures>(*m_store, *m_clock);
}

void AppContainer::buildAssistant(const Deps &deps)
{
    SearchBackends *searchBackends = m_searchBackends.get();
    PlanRepository *plans = m_plans.get();
    UserPreferences *preferences = m_preferences.get();
    ServiceSettings *settings = m_settings.get();
    DataToolDeps dataDeps;
    dataDeps.store = m_store.get();
    dataDeps.clock = m_clock;
    dataDeps.monthlyBudget = [preferences] { return preferences->monthlyBudget(); };
    dataDeps.setMonthlyBudget = [preferences](double value) { preferences->setMonthlyBudget(value); };
    dataDeps.imageFolder = [] { return LocalImage::directory(); };
    dataDeps.selfPerson = m_selfPerson.get();
    // Another family member's own record: only that member moves it back or deletes it.
    dataDeps.familyOwnerName = [binding = m_selfBinding.get()](const Person &person) -> std::optional<QString> {
        const SelfBindState state = binding->state(person);
        if (state.kind != SelfBindKind::claimedByOther)
            return std::nullopt;
        return state.memberName;
    };
    dataDeps.deletePlan = [plans](qint64 planId) {
        if (!plans->remove(planId))
            throw ToolError(PlanRepository::saveFailedText());
    };

    serveOnce(deps.whileWaiting);
    ToolList tools = dataTools(std::move(dataDeps));
    DataStore *planStore = m_store.get();
    for (Tool &tool : planTools(
             *plans, [planStore](const QString &word) { return matchPerson(word, planStore->all<Person>()); },
             *m_clock))
        tools.push_back(std::move(tool));
    NativeToolDeps deviceDeps;
    deviceDeps.clock = m_clock;
    DesktopAlarms *alarms = m_alarms.get();
    deviceDeps.setAlarm = [alarms](QString label, QDateTime moment) {
        return alarms->setAlarm(std::move(label), std::move(moment));
    };
    for (Tool &tool : nativeTools(*m_store, m_connectors->contacts(), std::move(deviceDeps)))
        tools.push_back(std::move(tool));
    tools.push_back(calendarEventsTool([sources = m_sources.get()] { return sources->calendarRead(); },
                                       m_calendarReader.get()));
    for (const Tool &tool : m_connectors->tools())
        tools.push_back(tool);
    tools.push_back(webSearchTool([searchBackends, configs = m_configs.get()]() -> std::optional<WebSearcher> {
        const auto provider = configs->searchProvider();
        if (!provider)
            return std::nullopt;
        const SearchKind kind = provider->first.search;
        const LLMConfig config = provider->second;
        return WebSearcher([searchBackends, kind, config](const QString &query) {
            return searchBackends->search(kind, config, query);
        });
    }));

    for (Tool &tool : vaultTools(assets()))
        tools.push_back(std::move(tool));

    serveOnce(deps.whileWaiting);
    buildComputerUse(deps);
    for (Tool &tool : cuTools([services = m_computerUse.get()]() -> ComputerUseToolDeps * { return services; }))
        tools.push_back(std::move(tool));

    m_toolGate = std::make_unique<ToolGate>(*m_configs, *m_connectors, *m_preferences, alwaysAskTools());
    m_registry = std::make_unique<ToolRegistry>(std::move(tools),
                                                [gate = m_toolGate.get()](const QString &name) { return gate->enabled(name); });
    ToolRegistry *registry = m_registry.get();

    serveOnce(deps.whileWaiting);
    // The chat's card buttons act on the same records and alarms as the tools.
    RecordCardActions::Deps cards;
    cards.selfPerson = m_selfPerson.get();
    cards.clock = m_clock;
    cards.openAddress = [opener = std::make_shared<DesktopAddressOpener>()](const QUrl &url) {
        return opener->open(url);
    };
    cards.openCalendar = [](const QDateTime &) { return openCalendarApp(); };
    cards.setAlarm = [alarms](QDateTime at, QString label) -> QCoro::Task<QString> {
        auto setting = alarms->setAlarm(std::move(label), std::move(at));
        co_return (co_await setting).first;
    };
    cards.cancelAlarm = [alarms](const QString &id) { alarms->cancelAlarm(id); };
    cards.alarmPending = [alarms](const QString &id) { return alarms->isAlarmActive(id); };
    m_cardActions = std::make_shared<RecordCardActions>(*m_store, std::move(cards));

    AgentRunner::Deps runner;
    runner.llm = m_llm;
    runner.visionLLM = m_vision;
    runner.registry = registry;
    runner.store = m_store.get();
    runner.policyOf = [gate = m_toolGate.get(), registry](const QString &name) { return gate->policy(*registry, name); };
    ContextLoader *context = m_context.get();
    runner.systemPrompt = [context](qint64, QString text) -> QCoro::Task<QString> {
        co_return co_await context->roundPrompt(std::move(text));
    };
    runner.imageLoader = [](QString name) { return LocalImage::dataURL(std::move(name)); };
    runner.onVisionResult = [settings](bool accepted) {
        if (settings->visionSupported() != accepted)
            settings->setVisionSupported(accepted);
    };
    runner.backgroundEpoch = [] { return int(backgroundEpoch()); };
    // Without a key nothing can leave: the turn then says the service is missing, not that
    // consent is.
    runner.consentGiven = [preferences, settings] { return !settings->hasApiKey() || preferences->aiConsent(); };
    runner.firstByteTimeout = 120;
    runner.stallSeconds = [preferences] { return preferences->firstByteTimeout(); };
    m_runner = std::make_unique<AgentRunner>(std::move(runner));
    // Before any turn: what the program's last run left half-written is told as cut off.
    m_runner->recoverCutOffTurns();
    m_replyKeepAlive = std::make_shared<ReplyKeepAlive>(deps.idleInhibitor);
    AfterTurnFollowUp::Deps followUp;
    followUp.runner = m_runner.get();
    followUp.store = m_store.get();
    followUp.llm = m_llm;
    followUp.aiConsent = [preferences] { return preferences->aiConsent(); };
    // Memory extraction sees the conversation with every secret masked.
    followUp.scrubSecrets = [](const QString &text) { return SecretScrubber::scrub(text); };
    m_followUp = std::make_unique<AfterTurnFollowUp>(std::move(followUp));
    // Every finished turn, whichever chat or caller asked for it, is followed up.
    connect(m_runner.get(), &AgentRunner::turnFinished, m_followUp.get(), &AfterTurnFollowUp::afterTurn);
}

void AppContainer::buildNotices(bool inMemory, const QDir &dataDir)
{
    m_briefSchedule = std::make_unique<BriefSchedule>(*m_notifier);
    // The active plans' due notices, after the user's snoozes, join every pass.
    auto planNotices = [](DataStore &reader, const Day &today) {
        // The notices need the plans and their entries only: their summaries are the screens'.
        QList<ReminderScheduler::PlanNotice> notices;
        for (const PlanReminders::Due &due :
             PlanReminders::dues(PlanRepository(reader, {}).plansWithEntries(), today, currentLanguage())) {
            const PlanReminders::Trigger &trigger = due.trigger;
            notices.append({Trigger{trigger.dedupeKey, trigger.date, trigger.title, trigger.body, trigger.kind,
                                    trigger.refId},
                            due.prompt});
        }
        return notices;
    };
    m_scheduler = std::make_unique<ReminderScheduler>(*m_store, *m_notifier, *m_selfPerson, std::move(planNotices));
    HolidayDeps holidays;
    holidays.cacheFile = inMemory ? QString() : dataDir.filePath(QStringLiteral("holidays.json"));
    holidays.defaults = &appDefaults();
    holidays.http = UpdateHTTP::live();
    m_holidays = std::make_unique<HolidayStore>(std::move(holidays));
    // The records another device changed reach the scheduler through their saves; the family's
    // member records, which say which person is the user, are not records of the store.
    const auto remoteChanges = [scheduler = m_scheduler.get(), clock = m_clock](const QSet<QString> &entities) {
        if (entities.contains(SyncEntities::members))
            scheduler->reschedule(clock->now());
    };
    for (SyncEngine *engine : {m_syncEngine.get(), m_familyEngine.get()})
        connect(engine, &SyncEngine::remoteChanges, m_scheduler.get(), remoteChanges);
    // Whoever saves the records, the scheduler plans from what they hold now.
    m_scheduler->followSaves(*m_clock);
    // The brief's service posts through the center's notices.
    m_proactive = std::make_unique<ProactiveService>(*m_store,
                                                     ProactiveService::Switches::of(*m_preferences, *m_settings),
                                                     m_llm, *m_context, *m_briefSchedule, *m_clock);
}

void AppContainer::buildFiling()
{
    m_documentHandOver = std::make_unique<DocumentHandOver>();
    FilingCoordinator::Deps filing;
    filing.store = m_store.get();
    filing.clock = m_clock;
    filing.toasts = m_toaster.get();
    filing.windows = m_windows.get();
    filing.handOver = m_documentHandOver.get();
    filing.preferences = m_preferences.get();
    filing.serviceSettings = m_settings.get();
    filing.recognizer = makeTextRecognizer();
    filing.saveImage = [](const QImage &image) { return LocalImage::saveImage(image); };
    // A file still being filed as the container goes gets no answer rather than a dead assistant.
    filing.askJSON = [self = QPointer<AppContainer>(this)](QString system, QString user) {
        return self ? self->oneShotQuestions().askJSON(std::move(system), std::move(user)) : noAnswer();
    };
    filing.selfPerson = m_selfPerson.get();
    filing.region = m_region.get();
    m_filing = std::make_unique<FilingCoordinator>(std::move(filing));
    m_downloads = std::make_unique<DownloadsWatcher>(appDefaults(), m_notifier.get(), m_filing.get(), &store(),
                                                     QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

void AppContainer::buildDesk(const Deps &deps, bool inMemory, const QDir &dataDir)
{
    m_calculator = std::make_unique<CalculatorModel>(
        inMemory ? std::nullopt : std::optional<QString>(dataDir.filePath(QStringLiteral("calculator-history.json"))),
        *m_windows);
    m_appIcons = std::make_unique<AppIconCache>(m_appCatalog.get());
    m_launcherUsage = std::make_unique<LauncherUsage>(appDefaults(), QStringLiteral("launcher.usage"));
    m_launcherFolders =
        std::make_unique<LauncherFolders>(inMemory ? QString() : dataDir.filePath(QStringLiteral("launcher-folders.json")));
    m_applicationLauncher = deps.applicationLauncher ? deps.applicationLauncher
                                                            : std::shared_ptr<ApplicationLauncher>(createApplicationLauncher());
    m_hotkeys = deps.hotkeys;
    m_hotkeyState = std::make_unique<HotkeyState>(m_hotkeys);
    m_accessibility = deps.accessibility ? deps.accessibility : std::make_shared<NullAccessibilityBus>();
    m_markdown = std::make_unique<MarkdownModel>(std::make_shared<DesktopAddressOpener>(), *m_windows);
    m_clipboard = deps.clipboard ? deps.clipboard : std::make_shared<NullClipboardAccess>();
    m_selection = deps.selection ? deps.selection : std::make_shared<SelectionCapture>();
    ClipboardDeps clipboardDeps;
    clipboardDeps.desktop = m_selection;
    clipboardDeps.clock = m_clock;
    clipboardDeps.windows = m_windows.get();
    m_clipboardHistory = std::make_unique<ClipboardStore>(
        m_clipboard.get(), inMemory ? QString() : dataDir.filePath(QStringLiteral("clipboard")), clipboardDeps);
    m_formatter = std::make_unique<FormatterModel>(*m_windows);
    m_updateAlert = std::make_unique<UpdateAlert>(*m_windows);
    m_windowActivation = createWindowActivation();
    m_toolPanels = std::make_unique<ToolPanels>(ToolPanelDeps{m_windowActivation.get(), m_windows.get()});
}

void AppContainer::watchSystemPower()
{
    if (m_watchingPower)
        return;
    m_watchingPower = true;
    // After a suspend: what fell due is shown first, then a pass plans from the new now.
    QObject::connect(&sleepObserver(), &SystemPower::resumed, m_notifications.get(),
                     [center = m_notifications.get(), scheduler = m_scheduler.get(), clock = m_clock] {
                         center->deliverDue();
                         scheduler->reschedule(clock->now());
                     });
}

AssetRepository &AppContainer::assets()
{
    if (!m_assets)
        m_assets = std::make_unique<AssetRepository>(*m_store);
    return *m_assets;
}

void AppContainer::buildSyncEngines(bool inMemory, const Deps &deps)
{
    // Model-service keys travel between the user's devices while "sync.apiKey" is on.
    ApiKeySync apiKey;
    apiKey.enabled = [] { return appDefaults().boolean(QStringLiteral("sync.apiKey")); };
    ServiceKeys *keys = &m_configs->keys();
    apiKey.get = [keys](const QString &id) { return keys->exportKey(id).value_or(QString()); };
    apiKey.read = [keys](const QString &id) { return keys->exportKey(id); };
    apiKey.set = [this](const QString &id, const QString &key) { m_settings->saveProvider(id, key, true); };
    apiKey.clearAll = [this] {
        m_configs->keys().clearAll(m_configs->serviceIds());
        m_settings->bumpProviderRevision();
        m_settings->reload();
    };
    apiKey.pendingDeletions = [keys] { return keys->pendingDeletions(); };
    apiKey.ackDeletion = [keys](const QString &id) { keys->clearPendingDeletion(id); };
    // One record source for both circles, each circle's view of it, then the engines.
    m_recordSource =
        std::make_unique<RecordSyncSource>(*m_store, m_syncState.get(), LocalImage::directory(), std::move(apiKey));
    const auto shadowOf = [](SyncState *state) {
        return [state](const QString &entity, const QString &uid) { return state->shadow(entity, uid).value; };
    };
    ScopedSyncSource::Deps family;
    family.base = m_recordSource.get();
    family.kind = CircleKind::family;
    family.state = m_familyState.get();
    family.shadow = shadowOf(m_familyState.get());
    family.familyShadow = shadowOf(m_familyState.get());
    family.store = m_store.get();
    family.removeImages = [] {};
    m_familyScope = std::make_unique<ScopedSyncSource>(family);

    QString why;
    const auto relayBase = RelayClient::serverBase(&why);
    m_relayProblem = relayBase ? QString() : why.isEmpty() ? tr("没有设置同步服务器地址，同步不可用") : why;
    const auto secret = [inMemory, keyring = m_secrets](const QString &account) -> std::shared_ptr<SyncSecretStore> {
        if (inMemory)
            return std::make_shared<MemorySyncSecret>();
        return std::make_shared<KeyringSyncSecret>(keyring, account);
    };
    // One device key for both circles, kept in the family vault.
    std::shared_ptr<FamilyVault> vault;
    if (inMemory)
        vault = std::make_shared<MemoryFamilyVault>();
    else
        vault = std::make_shared<KeyringFamilyVault>(m_secrets);
    // The defaults remember that keys were made, so a key gone from the keyring is said to be
    // lost instead of being made anew; a vault in memory starts empty every time.
    const auto deviceKeys = std::make_shared<DeviceKeys>(vault, inMemory ? nullptr : &appDefaults());
    m_enginePair = std::make_unique<SyncEnginePair>();
    // The personal engine finds family sharing here once it is made.
    m_familyLink = std::make_unique<FamilyCircleLink>();
    const auto engineDeps = [&](SyncDataSource *source, SyncState *state, const QString &account, CircleKind kind) {
        SyncEngine::Deps c;
        c.pair = m_enginePair.get();
        c.vault = vault;
        c.deviceKeys = deviceKeys;
        c.source = source;
        c.state = state;
        c.secrets = secret(account);
        c.pendingDeletion = secret(account + QStringLiteral(".deleting"));
        c.device = SyncEngine::deviceId(appDefaults(), state);
        c.relayBase = relayBase;
        c.relayProblem = why;
        c.session = m_session.get();
        c.kind = kind;
        c.defaults = &appDefaults();
        return c;
    };
    SyncEngine::Deps familyEngineDeps =
        engineDeps(m_familyScope.get(), m_familyState.get(), QStringLiteral("family"), CircleKind::family);
    familyEngineDeps.ignoresOwnBatches = true;
    m_familyEngine = std::make_unique<SyncEngine>(std::move(familyEngineDeps));

    FamilySync::Deps familyDeps;
    familyDeps.store = m_store.get();
    familyDeps.state = m_familyState.get();
    familyDeps.engine = m_familyEngine.get();
    familyDeps.base = m_recordSource.get();
    familyDeps.defaults = &appDefaults();
    familyDeps.vault = vault;
    familyDeps.deviceKeys = deviceKeys;
    familyDeps.device = SyncEngine::deviceId(appDefaults(), m_syncState.get());
    familyDeps.rotateDelay = deps.familyRotateDelay;
    familyDeps.clock = deps.familyClock;
    familyDeps.relayBase = relayBase;
    familyDeps.relayProblem = why;
    familyDeps.session = m_session.get();
    familyDeps.link = m_familyLink.get();
    m_family = std::make_unique<FamilySync>(std::move(familyDeps));

    ScopedSyncSource::Deps personal = family;
    personal.kind = CircleKind::personal;
    personal.state = m_syncState.get();
    personal.shadow = shadowOf(m_syncState.get());
    personal.removeImages = [] { LocalImage::removeAll(); };
    // Over the family circle built before it: documents of no owner in the family, and the
    // user's own documents adopted before an export.
    FamilySync *familySync = m_family.get();
    personal.ownerlessInFamily = [familySync](const QString &uid) { return familySync->ownerlessInFamily(uid); };
    personal.beforeExport = [familySync] { familySync->moves().adoptOwnDocuments(); };
    m_personalScope = std::make_unique<ScopedSyncSource>(personal);

    SyncEngine::Deps personalEngineDeps =
        engineDeps(m_personalScope.get(), m_syncState.get(), QStringLiteral("sync_key"), CircleKind::personal);
    personalEngineDeps.family = m_familyLink.get();
    m_syncEngine = std::make_unique<SyncEngine>(std::move(personalEngineDeps));

    SyncEngine *engine = m_syncEngine.get();
    connect(m_store.get(), &DataStore::didSave, engine, [engine] { engine->onLocalChange(); });
    engine->startPathMonitor();
    // A clear cut short earlier finishes here.
    m_family->attachPersonal(engine);
}

void AppContainer::buildCloudAccount()
{
    OAuthSignIn::Config oauth = OAuthSignIn::fromSettings();
    oauth.session = m_session.get();
    oauth.cloudBase = [this]() -> std::optional<QUrl> {
        return m_cloud ? m_cloud->client().base() : std::nullopt;
    };
    m_oauth = std::make_unique<OAuthSignIn>(std::move(oauth));
    // Links of the program's scheme: Apple's sign-in coming back as "ondrava://oauth?state=…",
    // then pairing links, device links and family invites, whose requests the main window takes
    // from the router.
    m_links = std::make_unique<AppLinks>();
    m_router = std::make_unique<AppRouter>();
    m_links->addParser([oauthSignIn = QPointer<OAuthSignIn>(m_oauth.get())](const QString &link) {
        return oauthSignIn && oauthSignIn->takeCallback(link);
    });
    SyncScreens::registerLinkParsers(*m_links, *m_router, [](const QString &text) { return LinkRequest::parse(text); });
    FamilyScreens::registerLinkParser(*m_links, *m_router, {});

    SyncEngine *engine = m_syncEngine.get();
    SyncEngine *family = m_familyEngine.get();
    ScopedSyncSource *personal = m_personalScope.get();
    CloudAccount::Deps account;
    // The other devices hear of this one leaving through its last update.
    account.announceLeave = [engine](int limitMs) -> QCoro::Task<bool> {
        co_return co_await engine->flushBeforeLeaving(std::chrono::milliseconds(limitMs));
    };
    account.eraseRecords = [personal]() -> QCoro::Task<void> {
        personal->eraseAll();
        co_return;
    };
    account.inFamily = [family] { return family->isEnabled(); };
    account.toasts = m_toaster.get();
    account.oauth = m_oauth.get();
    account.owner = m_ownerAuthenticator;
    // Sign-out takes this device alone out of the family; joining the account's own sync and
    // deleting the account leave it keeping a copy (a failed leave stops them).
    FamilySync *familySync = m_family.get();
    account.leaveFamilyHere = [familySync]() -> QCoro::Task<void> {
        auto leaving = familySync->leaveThisDevice();
        co_await leaving;
    };
    account.leaveFamilyKeepingCopy = [familySync]() -> QCoro::Task<void> {
        auto leaving = familySync->leaveForAccount();
        co_await leaving;
    };
    account.leaveFamily = [familySync]() -> QCoro::Task<void> {
        auto leaving = familySync->leave(true);
        co_await leaving;
    };
    const auto base = CloudClient::baseFromSetting(appDefaults().string(QStringLiteral("cloud_base_url")));
    m_cloud = std::make_unique<CloudAccount>(m_settings.get(), m_configs->keys(), engine,
                                             CloudClient(base, m_session.get()), appDefaults(), std::move(account));
    connect(engine, &SyncEngine::keysChanged, m_cloud.get(), [cloud = m_cloud.get()] { cloud->resume(); });
}

AppContainer::~AppContainer() = default;

void AppContainer::buildScreens(QQmlApplicationEngine &engine)
{
    Q_ASSERT(!m_screens);
    m_delegate = std::make_unique<AppDelegate>(*m_windows);
    m_refreshTimer = std::make_unique<RefreshTimer>();
    m_screens = std::make_unique<AppScreens>(*this, *m_delegate, engine);
    m_shell = std::make_unique<MainWindowShell>(*m_screens, engine, *m_delegate);
}

void AppContainer::releaseScreens()
{
    m_shell.reset();
    m_screens.reset();
    m_refreshTimer.reset();
    m_delegate.reset();
}

QCoro::Task<void> AppContainer::start()
{
    return m_activation->activate();
}


QCoro::Task<void> AppContainer::periodicRefresh()
{
    return m_activation->refresh();
}

void AppContainer::buildComputerUse(const Deps &deps)
{
    // The computer-use agent opens applications by the catalogue's names.
    m_appCatalog = std::make_unique<AppCatalog>(deps.applicationFolders);
    m_computerUse = std::make_unique<ComputerUseToolDeps>();
    ComputerUseToolDeps &services = *m_computerUse;
    AXDriver::Options driver;
    driver.catalogue = [catalog = m_appCatalog.get()] {
        QList<CUAppEntry> entries;
        for (const InstalledApp &app : catalog->apps())
            entries << CUAppEntry{app.id, app.name, app.aliases};
        return entries;
    };
    services.driver = deps.makeUIDriver ? deps.makeUIDriver(std::move(driver)) : std::make_shared<NullUIDriver>();
    services.llm = m_llm;
    services.vision = m_vision;
    DataStore *store = m_store.get();
    services.audit = [store](const ActionLog &entry) { store->logAction(entry); };
    services.fillItems = [self = QPointer<AppContainer>(this)](const QString &language) {
        QList<CUFillItem> items;
        if (!self)
            return items;
        const FillSource source = AutoFillController::loadSources(*self->m_store, self->m_selfPerson->id());
        for (const FillItem &item : FillSource::items(source.docs, source.people, source.profile, language))
            items << CUFillItem{item.id, item.title, item.fieldLabel, item.masked,
                                FillItem::text(item.id, source).value_or(QString()),
                                item.field == FillItem::Field::number && item.id.startsWith(QLatin1String("doc:"))};
        return items;
    };
    services.authorize = [owner = m_ownerAuthenticator](QString reason) -> QCoro::Task<bool> {
        OwnerAuthenticator &authenticator = *owner;
        auto answer = std::make_shared<std::optional<bool>>();
        QObject context;
        authenticator.authenticateOwner(reason, &context, [answer](bool granted) { *answer = granted; });
        while (!*answer)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return **answer;
    };
    services.limits = CULimits{40, 600.0};
    services.windows = m_windows.get();
    m_computerUsePanel = std::make_unique<ComputerUsePanelRequests>();
    services.panel = m_computerUsePanel.get();
}

void AppContainer::familyChanged()
{
    m_family->reload();
    // Two tasks on the event loop, in this order; neither is awaited.
    ReminderScheduler *scheduler = m_scheduler.get();
    SyncEngine *sync = m_syncEngine.get();
    QMetaObject::invokeMethod(
        this, [scheduler, clock = m_clock] { scheduler->reschedule(clock->now()); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [sync] { sync->syncNow(); }, Qt::QueuedConnection);
}

