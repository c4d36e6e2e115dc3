#include "MainWindowShell.h"

#include "AppContainer.h"
#include "AppDefaults.h"
#include "CalendarReader.h"
#include "CalendarServices.h"
#include "FamilyScreens.h"
#include "FamilySync.h"
#include "RelayClient.h"
#include "HolidayStore.h"
#include "AppLanguage.h"
#include "AppRouter.h"
#include "ConfigResolver.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "Assistants.h"
#include "ContextLoader.h"
#include "ChatLayoutLog.h"
#include "ChatViewModel.h"
#include "DataSources.h"
#include "ContactsConnector.h"
#include "DataStore.h"
#include "DesktopClipboard.h"
#include "DownloadsWatcher.h"
#include "ExploreScreenModel.h"
#include "GoalsScreenModel.h"
#include "InboxScreenModel.h"
#include "FamilyLocal.h"
#include "FamilyMerges.h"
#include "FamilySync.h"
#include "MeScreenModel.h"
#include "OpenAIClient.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "DeviceList.h"
#include "OutdatedPeers.h"
#include "OwnerAuthenticator.h"
#include "Person.h"
#include "AccountPageModel.h"
#include "CloudAccount.h"
#include "CloudSyncAccount.h"
#include "HomeScreenModel.h"
#include "LLMError.h"
#include "SidebarNavigation.h"
#include "Navigator.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanScreenServices.h"
#include "CalendarReader.h"
#include "ConnectorScreens.h"
#include "Connectors.h"
#include "DataSources.h"
#include "FilingCoordinator.h"
#include "RegularFile.h"
#include "FilingScreenServices.h"
#include "FilingSheets.h"
#include "FamilyHomeScreens.h"
#include "FamilySync.h"
#include "FamilySyncScreenEngine.h"
#include "FamilyTexts.h"
#include "StatementFile.h"
#include "PlanTotals.h"
#include "Upcoming.h"
#include "ProactiveService.h"
#include "RecordScreens.h"
#include "RootLayout.h"
#include "SelfBinding.h"
#include "SelfIdentity.h"
#include "SettingsScreens.h"
#include "DesktopAlarms.h"
#include "Notifier.h"
#include "ReminderScheduler.h"
#include "UpdateAlert.h"
#include "PlatformShims.h"
#include "DesktopEntry.h"
#include "ScopedSyncSource.h"
#include "SyncAccount.h"
#include "SyncEngineScreens.h"
#include "SyncScreens.h"
#include "JustJoined.h"
#include "BackupServices.h"
#include "FamilySync.h"
#include "DataScreenModel.h"
#include "LocalImage.h"
#include <QCoreApplication>

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace {

using Kind = SelfBindHooks::Kind;

Kind hookKind(SelfBindKind kind)
{
    switch (kind) {
    case SelfBindKind::alreadySelf:
        return Kind::alreadySelf;
    case SelfBindKind::claimFamilyRecord:
        return Kind::claim;
    case SelfBindKind::mergeIntoOwnRecord:
        return Kind::merge;
    case SelfBindKind::claimedByOther:
        return Kind::claimedByOther;
    case SelfBindKind::personMissing:
        return Kind::missing;
    case SelfBindKind::mergeIntoUser:
        break;
    }
    return Kind::plain;
}

SelfBindState bindingState(const SelfBindHooks::State &state)
{
    switch (state.kind) {
    case Kind::alreadySelf:
        return {SelfBindKind::alreadySelf, {}};
    case Kind::claim:
        return {SelfBindKind::claimFamilyRecord, {}};
    case Kind::merge:
        return {SelfBindKind::mergeIntoOwnRecord, {}};
    case Kind::claimedByOther:
        return {SelfBindKind::claimedByOther, state.memberName};
    case Kind::missing:
        return {SelfBindKind::personMissing, {}};
    case Kind::plain:
        break;
    }
    return {SelfBindKind::mergeIntoUser, {}};
}

// The first of the user's own devices too old for the family, as the personal circle lists them now.
std::optional<SyncPeer> firstOutdated(const SyncEngine &sync)
{
    const QList<SyncPeer> old = outdatedPeers(sync.peers());
    return old.isEmpty() ? std::nullopt : std::optional<SyncPeer>(old.first());
}

// Binds, then loads the user's names afresh; the text to show when it did not work.
QCoro::Task<std::optional<QString>> bindAsUser(SelfBinding *binding, SyncEngine *sync, DataStore *store,
                                               UserPreferences *settings, QString uid)
{
    try {
        // Looked at again when the binding runs: a device upgraded meanwhile no longer counts.
        auto run = binding->bind(uid, [sync] { return firstOutdated(*sync); });
        co_await run;
    } catch (const SelfBindOldDevice &old) {
        co_return old.message();
    } catch (const FamilyError &error) {
        co_return QCoreApplication::translate("MainWindowShell", "没有成功：%1").arg(error.message());
    } catch (const std::exception &error) {
        co_return QCoreApplication::translate("MainWindowShell", "没有成功：%1").arg(QString::fromUtf8(error.what()));
    }
    SelfIdentity::refresh(*store, *settings);
    co_return std::nullopt;
}

SelfBindHooks selfBindHooks(AppContainer &container)
{
    SelfBinding *binding = &container.selfBinding();
    DataStore *store = &container.store();
    UserPreferences *settings = &container.preferences();
    SelfBindHooks hooks;
    hooks.state = [binding](const Person &person) {
        const SelfBindState state = binding->state(person);
        return SelfBindHooks::State{hookKind(state.kind), state.memberName};
    };
    hooks.needsOldDeviceCheck = [binding](const SelfBindHooks::State &state) {
        return binding->needsOldDeviceCheck(bindingState(state));
    };
    SyncEngine *sync = &container.syncEngine();
    hooks.outdatedDevices = [sync] {
        QStringList warnings;
        for (const SyncPeer &peer : outdatedPeers(sync->peers()))
            warnings << outdatedDeviceWarning(peer);
        return warnings;
    };
    hooks.oldDeviceWarning = [sync]() -> std::optional<QString> {
        const auto old = firstOutdated(*sync);
        return old ? std::optional<QString>(outdatedDeviceWarning(*old)) : std::nullopt;
    };
    // A new family person: claimed as the user's own record, or merged into the one there is.
    FamilySync *family = &container.family();
    hooks.newFamilyPerson = [family, store]() -> SelfBindHooks::State {
        if (!family->isEnabled())
            return {Kind::plain, {}};
        const auto own = family->local().get(QStringLiteral("selfPersonUid"));
        const bool hasOwn = own && store->first<Person>(Person::q(Person::f_uid) == *own);
        return {hasOwn ? Kind::merge : Kind::claim, {}};
    };
    hooks.bind = [binding, sync, store, settings](QString uid) { return bindAsUser(binding, sync, store, settings, uid); };
    return hooks;
}

// The settings screens' hooks into the container's services.
// The screens' hook onto the container's one owner check.
std::function<void(const QString &, QObject *, std::function<void(bool)>)> ownerCheck(AppContainer &container)
{
    return [owner = container.ownerAuthenticator()](const QString &reason, QObject *context,
                                                    std::function<void(bool)> done) {
        owner->authenticateOwner(reason, context, std::move(done));
    };
}

SettingsEnvironment settingsEnvironment(AppContainer &container, Navigator *navigator)
{
    SettingsEnvironment env;
    env.store = &container.store();
    env.settings = &container.settings();
    env.preferences = &container.preferences();
    env.navigator = navigator;
    env.registry = &container.registry();
    env.owner = container.ownerAuthenticator();
    env.toasts = &container.toaster();
    AppContainer *graph = &container;
    env.copyText = [](const QString &text) { DesktopClipboard::setText(text); };
    SyncEngine *sync = &container.syncEngine();
    env.syncEnabled = [sync] { return sync->isEnabled(); };
    env.syncFailed = [sync] { return !sync->lastError().isEmpty(); };
    // Earlier records of a device that is listed anew are not devices of their own.
    env.syncDeviceCount = [sync] {
        const QList<SyncPeer> peers = sync->peers();
        return int(peers.size() - DeviceList::oldRecords(peers, sync->selfInfo(), sync->formerDeviceIds()).size());
    };
    env.syncHasPeers = [sync] { return !sync->peers().isEmpty(); };
    env.syncBusy = [sync] { return sync->isSyncing(); };
    env.syncHasSynced = [sync] { return sync->lastSync().isValid(); };
    env.syncRemovedBy = [sync]() -> std::optional<QString> {
        const QString by = sync->removedBy();
        return by.isEmpty() ? std::nullopt : std::optional<QString>(by);
    };
    env.clearSyncRemoval = [sync] { sync->acknowledgeRemoval(); };
    CloudAccount *cloud = &container.cloudAccount();
    // The account row shows the stored address; the welcome flow's signed-in line its display form.
    env.accountEmail = [cloud] { return cloud->email(); };
    env.displayEmail = [](const QString &address) { return CloudAccount::displayEmail(address); };
    env.checkForUpdates = [alert = &container.updateAlert(), toasts = &container.toaster()] {
        return checkForUpdatesNow(alert, *toasts);
    };
    env.openLanguageSettings = [] { return openLanguageSettings(); };
    env.openNotificationSettings = [] { return openNotificationSettings(); };
    Notifier *notifier = &container.notifier();
    env.notificationsAllowed = [notifier]() -> QCoro::Task<bool> { co_return notifier->isAuthorized(); };
    env.alarmsAllowed = [] { return DesktopAlarms::notificationsGranted(); };
    DesktopAlarms *alarms = &container.alarms();
    env.requestAlarms = [alarms]() -> QCoro::Task<bool> {
        auto refresh = alarms->refreshNotificationPermission();
        co_await refresh;
        co_return DesktopAlarms::notificationsGranted();
    };
    env.startsAtLogin = [] { return DesktopEntry::autostartEnabled(); };
    ReminderScheduler *scheduler = &container.scheduler();
    env.reschedule = [scheduler] { return scheduler->reschedule(QDateTime::currentDateTime()); };
    ProactiveService *proactive = &container.proactive();
    env.refreshBrief = [proactive] { return proactive->refreshBrief(false); };
    env.refreshCare = [proactive] { return proactive->refreshCare(true); };
    DataStore *store = &container.store();
    UserPreferences *preferences = &container.preferences();
    env.refreshIdentity = [store, preferences] { SelfIdentity::refresh(*store, *preferences); };
    env.selfPersonId = [graph] { return graph->selfPersonId(); };
    env.announceSignIn = [cloud](const QString &mode) {
        AccountPageModel page;
        page.setAccount(cloud);
        return page.announceSignIn(mode);
    };
    return env;
}

} // namespace

MainWindowShell::MainWindowShell(AppContainer &container, ChatViewModel *chat, QObject *parent)
    : QObject(parent), m_container(container), m_chat(chat)
{
    DataStore &store = container.store();
    ServiceSettings &settings = container.settings();
    UserPreferences &preferences = container.preferences();

    NavigatorEnvironment environment;
    environment.chat = chat;
    environment.store = &store;
    AppContainer *graph = &container;
    auto selfPerson = [graph] { return graph->selfPersonId(); };
    environment.selfPersonId = selfPerson;
    PlanRepository *plans = &container.plans();
    environment.planIntent = [plans](qint64 id, const Day &today, const QString &from) -> std::optional<IntentCards::Intent> {
        const auto item = plans->item(id, today);
        if (!item)
            return std::nullopt;
        return IntentCards::plan(*item, today, from);
    };
    m_navigator = new Navigator(std::move(environment), this);
    m_sidebarNavigation = new SidebarNavigation(this);
    m_sidebarNavigation->attach(m_navigator);

    m_sidebar = new SidebarModel(this);
    m_layout = new RootLayout(this);

    makeHomeScreens(container);
    makeRecordScreens(container);
    makeMeScreen(container);
    m_connectorScreens = new ConnectorScreens(&container.connectors(), &container.sources(), &container.calendarReader(), this);
    makePlanScreens(container);
    makeCalendarScreens(container);
    makeDataScreen(container);
    m_justJoined = new JustJoined(this);
    m_syncScreens = makeSyncScreens(container);
    FamilyScreenEngine *familySeam = makeFamilyEngine(container);
    m_familyScreens = makeFamilyScreens(familySeam);
    m_familyHome = makeFamilyHome(container, familySeam);
    connect(m_familyHome, &FamilyHomeScreens::changed, m_me, &MeScreenModel::refresh);
    makeFilingSheets(container);

    m_settingsScreens = new SettingsScreens(settingsEnvironment(container, m_navigator), this);
    SyncEngine *syncEngine = &container.syncEngine();
    for (auto signal : {&SyncEngine::isEnabledChanged, &SyncEngine::lastErrorChanged, &SyncEngine::peersChanged,
                        &SyncEngine::rosterStateChanged})
        connect(syncEngine, signal, m_settingsScreens, &SettingsScreens::notifyChanged);
    connect(&container.cloudAccount(), &CloudAccount::emailChanged, m_settingsScreens, &SettingsScreens::notifyChanged);

    for (auto signal : {&UserPreferences::userNameChanged, &UserPreferences::monthlyBudgetChanged})
        connect(&preferences, signal, m_home, &HomeScreenModel::refresh);
    // A key or consent given while the home screen shows starts today's brief.
    ProactiveService *proactive = &container.proactive();
    const auto startBrief = [this, proactive] {
        proactive->allowAutomaticRetry();
        m_home->refresh();
        m_home->generateBrief(false);
    };
    connect(&settings, &ServiceSettings::hasApiKeyChanged, m_home, startBrief);
    connect(&preferences, &UserPreferences::aiConsentChanged, m_home, startBrief);

    m_sidebar->setInboxBadge(inboxCount());
    store.onSavesOf(DataStore::modelNames<InboxItem, MessageRecord>(), this,
                    [this] { m_sidebar->setInboxBadge(inboxCount()); });

    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    AppRouter *router = &container.router();
    connect(router, &AppRouter::pendingChanged, this, &MainWindowShell::handlePendingRequest);
    // An opened family invite: the invitation sheet closes and me → family → join opens, where
    // the join screen takes the invite.
    connect(router, &AppRouter::familyInviteChanged, this, [router, navigation = m_sidebarNavigation] {
        if (!router->familyInvite())
            return;
        navigation->setInvitingFamily(false);
        navigation->open(SidebarItem::me, Route::make(Route::Case::family));
        navigation->go(Route::make(Route::Case::familyJoin));
    });
    handlePendingRequest();
}

MainWindowShell::~MainWindowShell() = default;

QVariantMap MainWindowShell::windowProperties() const
{
    return {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(m_navigator)},
            {QStringLiteral("sidebarNavigation"), QVariant::fromValue<QObject *>(m_sidebarNavigation)},
            {QStringLiteral("sidebarModel"), QVariant::fromValue<QObject *>(m_sidebar)},
            {QStringLiteral("rootLayout"), QVariant::fromValue<QObject *>(m_layout)},
            {QStringLiteral("homeModel"), QVariant::fromValue<QObject *>(m_home)},
            {QStringLiteral("goalsModel"), QVariant::fromValue<QObject *>(m_goals)},
            {QStringLiteral("exploreModel"), QVariant::fromValue<QObject *>(m_explore)},
            {QStringLiteral("inboxModel"), QVariant::fromValue<QObject *>(m_inbox)},
            {QStringLiteral("meModel"), QVariant::fromValue<QObject *>(m_me)},
            {QStringLiteral("planServices"), QVariant::fromValue<QObject *>(m_planServices)},
            {QStringLiteral("calendarServices"), QVariant::fromValue<QObject *>(m_calendarServices)},
            {QStringLiteral("connectorScreens"), QVariant::fromValue<QObject *>(m_connectorScreens)},
            {QStringLiteral("filing"), QVariant::fromValue<QObject *>(m_filing)},
            {QStringLiteral("dataScreen"), QVariant::fromValue<QObject *>(m_dataScreen)},
            {QStringLiteral("recordScreens"), QVariant::fromValue<QObject *>(m_records)},
            {QStringLiteral("settingsScreens"), QVariant::fromValue<QObject *>(m_settingsScreens)},
            {QStringLiteral("syncScreens"), QVariant::fromValue<QObject *>(m_syncScreens)},
            {QStringLiteral("familyScreens"), QVariant::fromValue<QObject *>(m_familyScreens)},
            {QStringLiteral("familyHomeScreens"), QVariant::fromValue<QObject *>(m_familyHome)}};
}

// The tab screens: home with today's brief, goals, explore and the inbox.
void MainWindowShell::makeHomeScreens(AppContainer &container)
{
    DataStore &store = container.store();
    ServiceSettings &settings = container.settings();
    UserPreferences &preferences = container.preferences();
    AppContainer *graph = &container;
    auto selfPerson = [graph] { return graph->selfPersonId(); };
    HomeEnvironment home;
    home.userName = [&preferences] { return preferences.userName(); };
    home.selfPersonId = selfPerson;
    home.monthlyBudget = [&preferences] { return preferences.monthlyBudget(); };
    home.hasApiKey = [&settings] { return settings.hasApiKey(); };
    home.aiConsent = [&preferences] { return preferences.aiConsent(); };
    home.toasts = &container.toaster();
    home.planRows = [&store](const Day &today) { return planUpcomingRows(store, today, currentLanguage()); };
    home.repaymentsLine = [&store](const Day &today) { return repaymentsLine(store, today, currentLanguage()); };
    ProactiveService *proactive = &container.proactive();
    home.generateBrief = [proactive](bool force, std::function<void(std::optional<QString>)> done) {
        [](ProactiveService *proactive, bool force,
           std::function<void(std::optional<QString>)> done) -> QCoro::Task<void> {
            std::optional<QString> error;
            try {
                auto run = proactive->generateBrief(force);
                co_await run;
            } catch (const LLMError &failure) {
                error = failure.errorDescription();
            } catch (const std::exception &failure) {
                error = QString::fromUtf8(failure.what());
            }
            done(error);
        }(proactive, force, std::move(done));
    };
    m_home = new HomeScreenModel(&store, m_navigator, std::move(home), this);
    m_goals = new GoalsScreenModel(&store, m_navigator, this);
    m_explore = new ExploreScreenModel(&store, m_navigator, this);
    InboxEnvironment inbox;
    inbox.toasts = &container.toaster();
    FamilySync *familySync = &container.family();
    AppContainer *app = &container;
    inbox.familyChanged = [app] { app->familyChanged(); };
    inbox.answerMerge = [familySync, app](const MergePair &pair) {
        answerMerge(familySync->merges(), pair, true, [app] { app->familyChanged(); }, app->toaster());
    };
    inbox.decline = [familySync](const MergePair &pair) { familySync->merges().decline(pair.privateUid, pair.familyUid); };
    inbox.answerFiling = [downloads = &container.downloads()](const QString &path, const QString &action) {
        downloads->respond(path, action);
    };
    inbox.tools = &container.registry();
    m_inbox = new InboxScreenModel(&store, m_navigator, std::move(inbox), this);
}

void MainWindowShell::makeRecordScreens(AppContainer &container)
{
    DataStore &store = container.store();
    ServiceSettings &settings = container.settings();
    UserPreferences &preferences = container.preferences();
    AppContainer *graph = &container;
    auto selfPerson = [graph] { return graph->selfPersonId(); };
    FamilySync *familySync = &container.family();
    AppContainer *app = &container;
    // The record screens' models, made per page by the window's route builders.
    RecordEnvironment records;
    records.store = &store;
    records.settings = &settings;
    records.preferences = &preferences;
    records.owner = container.ownerAuthenticator();
    records.navigator = m_navigator;
    records.documentHandOver = &container.documentHandOver();
    records.toasts = &container.toaster();
    records.selfPersonId = selfPerson;
    records.selfBinding = selfBindHooks(container);
    records.markPeopleSeen = [familySync](const QStringList &uids) { familySync->local().markPeopleSeen(uids); };
    records.familyChanged = [app] { app->familyChanged(); };
    records.familyDeleteWarning = [](const QString &name) { return familyDeleteWarning(name); };
    records.familyName = [familySync] { return familySync->name(); };
    records.contactsFolder = [] { return ContactsConnector::folderIn(appDefaults()); };
    // A document's new owner replaces any owner link sync still waits to resolve, in both circles.
    records.dropPendingOwnerLink = [personalState = &container.syncState(),
                                    familyState = &container.familyState()](const QString &documentUid) {
        for (SyncState *state : {personalState, familyState})
            state->clearPendingRef(QStringLiteral("documents"), documentUid, QStringLiteral("personUid"));
    };
    const ConfigResolver *configs = &container.configs();
    records.scanPicks = [configs] { return configs->scanCandidates(); };
    QNetworkAccessManager *session = &container.session();
    records.scanClient = [session, configs](const ScanRoute::Pick &pick) -> std::shared_ptr<LLMClient> {
        const std::optional<QString> model = pick.model.isEmpty() ? std::nullopt : std::optional<QString>(pick.model);
        return std::make_shared<OpenAIClient>(session, OpenAIClient::fixedConfig(configs->llmConfig(pick.id, model)));
    };
    records.markNoImages = [&settings](const ScanRoute::Pick &pick) {
        settings.updateCaps(pick.id, pick.model, false, std::nullopt, QDateTime::currentDateTime());
    };
    records.setAiConsent = [&preferences](bool value) { preferences.setAiConsent(value); };
    records.assistants = &container.assistants();
    records.context = &container.context();
    records.hasApiKey = [&settings] { return settings.hasApiKey(); };
    records.aiConsent = [&preferences] { return preferences.aiConsent(); };
    records.repaymentsLine = [&store](const Day &today) -> std::optional<QString> {
        if (store.context().count<PlanRecord>() == 0)
            return std::nullopt;
        return repaymentsLine(store, today, currentLanguage());
    };
    m_records = new RecordScreens(std::move(records), this);
}

void MainWindowShell::makeMeScreen(AppContainer &container)
{
    DataStore &store = container.store();
    UserPreferences &preferences = container.preferences();
    AppContainer *graph = &container;
    auto selfPerson = [graph] { return graph->selfPersonId(); };
    MeEnvironment meEnvironment;
    meEnvironment.selfPersonId = selfPerson;
    SyncEngine *syncEngine = &container.syncEngine();
    meEnvironment.syncRemovedBy = [syncEngine]() -> std::optional<QString> {
        const QString by = syncEngine->removedBy();
        return by.isEmpty() ? std::nullopt : std::optional<QString>(by);
    };
    meEnvironment.acknowledgeSyncRemoval = [syncEngine] { syncEngine->acknowledgeRemoval(); };
    // The family's summary and removal notice come from the family home, made with the sync screens below.
    meEnvironment.familySummary = [this] { return m_familyHome ? m_familyHome->summaryText() : QString(); };
    meEnvironment.familyRemovedFrom = [this]() -> std::optional<QString> {
        if (!m_familyHome || !m_familyHome->config().engine)
            return std::nullopt;
        return m_familyHome->config().engine->removedFrom();
    };
    meEnvironment.acknowledgeFamilyRemoval = [this] {
        if (m_familyHome)
            m_familyHome->acknowledgeRemoval();
    };
    DataSources *sources = &container.sources();
    Connectors *connectors = &container.connectors();
    meEnvironment.healthImport = [sources] { return sources->healthImport(); };
    meEnvironment.calendarRead = [sources] { return sources->calendarRead(); };
    meEnvironment.enabledConnectorNames = [connectors] {
        QStringList names;
        for (Connector *connector : connectors->availableConnectors())
            if (connector->enabled())
                names << connector->name();
        return names;
    };
    m_me = new MeScreenModel(&store, &preferences, m_navigator, std::move(meEnvironment), this);
    for (Connector *connector : connectors->availableConnectors())
        connect(connector, &Connector::stateChanged, m_me, &MeScreenModel::refresh);
    connect(sources, &DataSources::calendarReadChanged, m_me, &MeScreenModel::refresh);
}

void MainWindowShell::makePlanScreens(AppContainer &container)
{
    DataStore &store = container.store();
    AppContainer *graph = &container;
    auto selfPerson = [graph] { return graph->selfPersonId(); };
    PlanRepository *plans = &container.plans();
    PlanScreenServices::Hooks planHooks;
    planHooks.store = &store;
    planHooks.plans = plans;
    planHooks.navigator = m_navigator;
    planHooks.selfPersonId = selfPerson;
    planHooks.toasts = &container.toaster();
    m_planServices = new PlanScreenServices(std::move(planHooks), this);
}

void MainWindowShell::makeCalendarScreens(AppContainer &container)
{
    DataStore &store = container.store();
    AppContainer *graph = &container;
    auto selfPerson = [graph] { return graph->selfPersonId(); };
    DataSources *sources = &container.sources();
    CalendarServices::Hooks calendarHooks;
    calendarHooks.store = &store;
    calendarHooks.holidays = &container.holidays();
    calendarHooks.defaults = &appDefaults();
    calendarHooks.navigator = [navigator = QPointer<Navigator>(m_navigator)] { return navigator.data(); };
    calendarHooks.sidebarNavigation = [mac = QPointer<SidebarNavigation>(m_sidebarNavigation)] { return mac.data(); };
    calendarHooks.windows = &container.windows();
    calendarHooks.refreshHolidays = [holidays = &container.holidays()] { holidays->refresh(); };
    calendarHooks.selfPersonId = selfPerson;
    // The calendars' events show only while calendar reading is switched on.
    CalendarReader *reader = &container.calendarReader();
    calendarHooks.events = [sources, reader](Day day, int days) -> QCoro::Task<QList<SourceContext::Event>> {
        if (sources->calendarRead())
            return reader->readEvents(day, days);
        return []() -> QCoro::Task<QList<SourceContext::Event>> { co_return {}; }();
    };
    m_calendarServices = new CalendarServices(std::move(calendarHooks), this);
    connect(sources, &DataSources::calendarReadChanged, m_calendarServices, &CalendarServices::eventsChanged);
    connect(reader, &CalendarReader::statusChanged, m_calendarServices, &CalendarServices::eventsChanged);
}

void MainWindowShell::makeDataScreen(AppContainer &container)
{
    DataStore &store = container.store();
    FamilySync *familySync = &container.family();
    // The data screen: backups, restores and the wipe, coordinated with the personal circle.
    BackupServices::Hooks backupHooks;
    backupHooks.store = &store;
    backupHooks.imagesFolder = LocalImage::directory();
    backupHooks.appVersion = QCoreApplication::applicationVersion();
    SyncEngine *personal = &container.syncEngine();
    backupHooks.syncEnabled = [personal] { return personal->isEnabled(); };
    backupHooks.leaveSync = [personal]() -> QCoro::Task<void> {
        auto leaving = personal->turnOff(true);
        co_await leaving;
    };
    backupHooks.deviceName = [personal] { return personal->selfInfo().name; };
    backupHooks.eraseEverywhere = [personal]() -> QCoro::Task<bool> {
        auto erasing = personal->eraseEverywhere();
        co_return co_await erasing;
    };
    backupHooks.scheduleFamilyClear = [familySync](bool wipe) -> QCoro::Task<void> {
        auto scheduling = familySync->scheduleClear(wipe);
        co_await scheduling;
    };
    backupHooks.applyFamilyClear = [familySync]() -> QCoro::Task<void> {
        auto applying = familySync->applyPendingClear();
        co_await applying;
    };
    backupHooks.replaced = [chat = QPointer<ChatViewModel>(m_chat)] {
        if (chat)
            chat->reload();
    };
    backupHooks.newConversation = [chat = QPointer<ChatViewModel>(m_chat)] {
        if (chat)
            chat->newConversation();
    };
    backupHooks.toasts = &container.toaster();
    backupHooks.owner = container.ownerAuthenticator();
    auto *backup = new BackupServices(std::move(backupHooks), this);
    connect(personal, &SyncEngine::isEnabledChanged, backup, &BackupServices::syncChanged);
    m_dataScreen = new DataScreenModel(backup, this);
}

// The window's drop target with the statement and trip sheets.
void MainWindowShell::makeFilingSheets(AppContainer &container)
{
    DataStore &store = container.store();
    FilingScreenServices::Hooks filingHooks;
    filingHooks.store = &store;
    filingHooks.toasts = &container.toaster();
    m_filing = new FilingSheets(&container.filing(), new FilingScreenServices(std::move(filingHooks), this),
                                m_sidebarNavigation, this);
    // The data-sources page's bill row opens a picked file in the same statement sheet.
    m_connectorScreens->setStatementImport([filing = QPointer<FilingSheets>(m_filing)](const QString &path) {
        const std::optional<QByteArray> bytes = RegularFile::read(path, StatementFile::maxFileSize);
        if (!bytes || !filing)
            return false;
        filing->openStatement(QFileInfo(path).fileName(), *bytes);
        return true;
    });
}

SyncScreens *MainWindowShell::makeSyncScreens(AppContainer &container)
{
    SyncScreens::Config sync;
    auto *engine = new SyncEngineScreens(container.syncEngine(), &container.personalSyncSource(), &appDefaults(), this);
    engine->problem = [&container] { return container.personalSyncProblem(); };
    sync.engine = engine;
    sync.account = new CloudSyncAccount(container.cloudAccount(), this);
    sync.defaults = &appDefaults();
    SyncEngine *family = &container.familyEngine();
    sync.familyOn = [family] { return family->isEnabled(); };
    sync.familyName = [familySync = &container.family()] { return familySync->name(); };
    sync.parseLink = [](const QString &text) { return LinkRequest::parse(text); };
    sync.router = &container.router();
    sync.justJoined = m_justJoined;
    sync.authenticate = ownerCheck(container);
    sync.toasts = &container.toaster();
    return new SyncScreens(std::move(sync), this);
}

FamilyScreenEngine *MainWindowShell::makeFamilyEngine(AppContainer &container)
{
    FamilySyncScreenEngine::Config engine;
    engine.family = &container.family();
    engine.personal = &container.syncEngine();
    CloudAccount *cloud = &container.cloudAccount();
    engine.signedIn = [cloud] { return cloud->signedIn(); };
    engine.familyChanged = [graph = QPointer<AppContainer>(&container)] {
        if (graph)
            graph->familyChanged();
    };
    // The relay follows the cloud address while it has none of its own, as the engines' does.
    engine.relayBase = [] {
        QString why;
        return RelayClient::serverBase(&why);
    };
    engine.session = &container.session();
    auto *seam = new FamilySyncScreenEngine(std::move(engine), this);
    connect(cloud, &CloudAccount::emailChanged, seam, &FamilyScreenEngine::signedInChanged);
    return seam;
}

FamilyScreens *MainWindowShell::makeFamilyScreens(FamilyScreenEngine *engine)
{
    FamilyScreens::Config family;
    family.engine = engine;
    family.router = &m_container.router();
    family.justJoined = m_justJoined;
    family.authenticate = ownerCheck(m_container);
    family.toasts = &m_container.toaster();
    family.openClaim = [nav = m_navigator] {
        nav->back();
        nav->go(Route::make(Route::Case::familyClaim));
    };
    return new FamilyScreens(std::move(family), this);
}

FamilyHomeScreens *MainWindowShell::makeFamilyHome(AppContainer &container, FamilyScreenEngine *seam)
{
    FamilyHomeScreens::Config config;
    config.engine = seam;
    config.store = &container.store();
    config.syncScreens = m_syncScreens;
    Navigator *nav = m_navigator;
    config.go = [nav](const QString &route, qint64 number, const QString &text) { nav->goTo(route, number, text); };
    config.back = [nav] { nav->back(); };
    config.toasts = &container.toaster();
    return new FamilyHomeScreens(std::move(config), this);
}

void MainWindowShell::addCommands(AppCommands::Handlers &handlers, AppCommands *commands)
{
    Navigator *nav = m_navigator;
    ChatViewModel *chat = m_chat;
    if (chat) {
        handlers.newConversation = [nav, chat] {
            chat->newConversation();
            nav->setChatPresented(true);
        };
    }
    handlers.toggleChat = [nav] { nav->toggleChat(); };
    handlers.chatPresented = [nav] { return nav->chatPresented(); };
    handlers.exportChatLog = [this] { exportChatLog(); };
    // The tab entries on Ctrl+1 to Ctrl+4 and the card entries without keys; the tools and the
    // settings have menus of their own.
    SidebarModel *sidebar = m_sidebar;
    SidebarNavigation *mac = m_sidebarNavigation;
    handlers.goItems = [sidebar] {
        QVariantList items;
        for (const QString &raw : sidebar->offered()) {
            const auto item = Sidebar::fromRaw(raw);
            if (!item || int(*item) > int(SidebarItem::goals))
                continue;
            const int index = int(*item);
            items << QVariantMap{{QStringLiteral("raw"), raw}, {QStringLiteral("title"), Sidebar::title(*item)},
                                 {QStringLiteral("shortcut"), index < 4 ? QStringLiteral("Ctrl+%1").arg(index + 1)
                                                                        : QString()}};
        }
        return items;
    };
    handlers.openItem = [mac](const QString &raw) { mac->openItem(raw); };
    if (commands) {
        connect(nav, &Navigator::chatPresentedChanged, commands, &AppCommands::notifyChanged);
        connect(sidebar, &SidebarModel::offeredChanged, commands, &AppCommands::notifyChanged);
    }
}

void MainWindowShell::handlePendingRequest()
{
    const auto pending = m_container.router().takePending();
    if (!pending)
        return;
    const bool voice = pending->kind == AppRouter::Pending::Kind::Voice;
    if (m_chat)
        m_chat->ask(std::nullopt, voice ? std::nullopt : std::optional<QString>(pending->text), voice);
    m_navigator->setChatPresented(true);
}

int MainWindowShell::inboxCount() const
{
    auto &context = m_container.store().context();
    const qint64 unread = context.count<InboxItem>(InboxItem::q(InboxItem::f_dismissed) == false
                                                   && InboxItem::q(InboxItem::f_read) == false);
    const qint64 pending = context.count<MessageRecord>(MessageRecord::q(MessageRecord::f_toolStatus)
                                                        == QStringLiteral("pending"));
    return int(std::clamp<qint64>(unread + pending, 0, std::numeric_limits<int>::max()));
}

void MainWindowShell::exportChatLog()
{
    const QString folder = HangLog::folder();
    HangLog::ensureFile(folder);
    // The folder, not the file: the user attaches the log from there, and a text editor
    // would only show it.
    if (openUrl)
        openUrl(QUrl::fromLocalFile(folder));
}
