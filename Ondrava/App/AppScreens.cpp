/*
 * Builds the screen models, floating panels, tray and menu commands and wires them to the
 * container's services through structs of pointers and callbacks. The constructor runs the make
 * steps in dependency order: the chat, the navigator over it, then the screens that navigate.
 * Signals from the notifier, the router and the store then steer the navigator, the chat and the
 * inbox badge. Many callbacks hold plain pointers, so closeWindows detaches hotkeys, Escape
 * handlers and panel contents before the objects behind them go, and the destructor calls it too.
 * The tray icon comes separately, through showTray.
 */
#include "AppScreens.h"

#include "AccountPageModel.h"
#include "AppCatalog.h"
#include "AppCommands.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppDelegate.h"
#include "AppIconProvider.h"
#include "AppLanguage.h"
#include "AppLinks.h"
#include "AppRouter.h"
#include "Appearance.h"
#include "AskOndravaIntent.h"
#include "AssetDraft.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "AssistSettingsModel.h"
#include "OneShotQuestions.h"
#include "AutoFillController.h"
#include "BackupServices.h"
#include "CUHUDPanel.h"
#include "CalculatorModel.h"
#include "CalendarReader.h"
#include "CalendarServices.h"
#include "CaptureExclusion.h"
#include "ChatLayoutLog.h"
#include "AfterTurnFollowUp.h"
#include "ChatViewModel.h"
#include "ClipboardStore.h"
#include "CloudAccount.h"
#include "CloudSyncAccount.h"
#include "ComputerUseSettings.h"
#include "ComputerUseTools.h"
#include "ConfigResolver.h"
#include "ConnectorScreens.h"
#include "Connectors.h"
#include "ContactsConnector.h"
#include "ContextLoader.h"
#include "DataScreenModel.h"
#include "DataSources.h"
#include "DataStore.h"
#include "DesktopAlarms.h"
#include "DesktopClipboard.h"
#include "DesktopEntry.h"
#include "DesktopPermissions.h"
#include "DesktopSession.h"
#include "DeviceList.h"
#include "DownloadsWatcher.h"
#include "ExploreScreenModel.h"
#include "FamilyHomeScreens.h"
#include "FamilyLocal.h"
#include "FamilyMerges.h"
#include "FamilyScreens.h"
#include "FamilySync.h"
#include "FamilySyncScreenEngine.h"
#include "FamilyTexts.h"
#include "FieldWatcher.h"
#include "FilingCoordinator.h"
#include "FilingScreenServices.h"
#include "FilingSheets.h"
#include "FloatingPanel.h"
#include "FormatterModel.h"
#include "GlobalSearchModel.h"
#include "GoalsScreenModel.h"
#include "HolidayStore.h"
#include "HomeScreenModel.h"
#include "HotkeyFeature.h"
#include "InboxItem.h"
#include "InboxScreenModel.h"
#include "InstanceBus.h"
#include "JustJoined.h"
#include "KitLanguage.h"
#include "KitStyle.h"
#include "LLMError.h"
#include "LauncherFolders.h"
#include "LauncherModel.h"
#include "LauncherUsage.h"
#include "LocalImage.h"
#include "MarkdownModel.h"
#include "MarkdownPlainText.h"
#include "MeScreenModel.h"
#include "MemoryTrim.h"
#include "MiniHUD.h"
#include "ModelServices.h"
#include "Navigator.h"
#include "Notifier.h"
#include "OpenAIClient.h"
#include "OutdatedPeers.h"
#include "OwnerAuthenticator.h"
#include "OwnerPasswordWindow.h"
#include "PermissionsWindow.h"
#include "Person.h"
#include "PlanRecord.h"
#include "PlanFigures.h"
#include "PlanRepository.h"
#include "PlanScreenServices.h"
#include "PlanTotals.h"
#include "PlatformShims.h"
#include "ProactiveService.h"
#include "QuickAskController.h"
#include "RecordScreens.h"
#include "Records.h"
#include "RefreshTimer.h"
#include "RegularFile.h"
#include "RelayClient.h"
#include "ReminderScheduler.h"
#include "RootLayout.h"
#include "ScopedSyncSource.h"
#include "SelfBinding.h"
#include "SelfIdentity.h"
#include "ServiceSettings.h"
#include "SettingsModel.h"
#include "SettingsScreens.h"
#include "SidebarNavigation.h"
#include "SlicedIncubationController.h"
#include "StatementFile.h"
#include "SyncAccount.h"
#include "SyncEngine.h"
#include "SyncEngineScreens.h"
#include "SyncScreens.h"
#include "SyncState.h"
#include "Toaster.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"
#include "ToolPanels.h"
#include "TrayPanelController.h"
#include "Upcoming.h"
#include "UpdateAlert.h"
#include "UsagePing.h"
#include "UserPreferences.h"
#include "VaultScreens.h"
#include "WindowActivation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace {

using Kind = SelfBindHooks::Kind;

// Translates the binding service's kinds into the ones the screens know. mergeIntoUser falls out
// of the switch to plain, the same result a value outside the enum would give. With no default
// label, a compiler that warns on unhandled enumerators can point out a kind added later.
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

// The way back from hookKind, needed because needsOldDeviceCheck is asked with the screens' state
// while the binding service expects its own. claim, for example, becomes claimFamilyRecord again.
// The member name travels only with claimedByOther; the other kinds are returned with an empty one
// even if the incoming state had a name.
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
    // The failures are caught from the specific to the general. An outdated device's message is
    // shown as it stands, while the other two are put behind the translated prefix. Every handler
    // returns, so the names are refreshed below only after a binding that went through. The
    // pointers and the uid are parameters, so the coroutine keeps its own copies of them across
    // the wait.
    try {
        // Looked at again when the binding runs: a device upgraded meanwhile no longer counts.
        auto run = binding->bind(uid, [sync] { return firstOutdated(*sync); });
        co_await run;
    } catch (const SelfBindOldDevice &old) {
        co_return old.message();
    } catch (const FamilyError &error) {
        co_return QCoreApplication::translate("AppScreens", "没有成功：%1").arg(error.message());
    } catch (const std::exception &error) {
        co_return QCoreApplication::translate("AppScreens", "没有成功：%1").arg(QString::fromUtf8(error.what()));
    }
    SelfIdentity::refresh(*store, *settings);
    co_return std::nullopt;
}

// The callbacks hold plain pointers to the container's services, so the returned hooks must not be
// called once the container is gone. They ask the services when called and keep no result, which
// lets a page ask again after a change.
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
    // Gives a warning for each outdated device, while oldDeviceWarning below gives just the first
    // one's. With two old devices this returns two texts and the other one; with none, an empty
    // list and no value.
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
        // The stored uid alone does not prove that the user has a record, as the person may be
        // gone from the store. If the uid is there but no Person matches it, hasOwn is false and
        // the new person is claimed rather than merged. With the family switched off neither
        // applies and the state is plain.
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

SettingsDeps settingsDeps(AppContainer &container, Navigator *navigator)
{
    // The fields that are functions are asked when a value is needed, so the struct does not go
    // stale. The signals that tell the screens to ask again are connected in makeSettingsScreens.
    SettingsDeps deps;
    deps.store = &container.store();
    deps.settings = &container.settings();
    deps.preferences = &container.preferences();
    deps.navigator = navigator;
    deps.registry = &container.registry();
    deps.owner = container.ownerAuthenticator();
    deps.toasts = &container.toaster();
    deps.copyText = [](const QString &text) { DesktopClipboard::setText(text); };
    SyncEngine *sync = &container.syncEngine();
    deps.syncEnabled = [sync] { return sync->isEnabled(); };
    deps.syncFailed = [sync] { return !sync->lastError().isEmpty(); };
    // Earlier records of a device that is listed anew are not devices of their own.
    deps.syncDeviceCount = [sync] {
        const QList<SyncPeer> peers = sync->peers();
        // Subtracts the old records from the whole list: five peers of which two are old records
        // count as three devices. syncHasPeers below looks at the unreduced list.
        return int(peers.size() - DeviceList::oldRecords(peers, sync->selfInfo(), sync->formerDeviceIds()).size());
    };
    deps.syncHasPeers = [sync] { return !sync->peers().isEmpty(); };
    deps.syncBusy = [sync] { return sync->isSyncing(); };
    deps.syncHasSynced = [sync] { return sync->lastSync().isValid(); };
    deps.syncRemovedBy = [sync]() -> std::optional<QString> {
        // An empty string from the engine means that there is nobody to name, and the screens get
        // no value instead of an empty name.
        const QString by = sync->removedBy();
        return by.isEmpty() ? std::nullopt : std::optional<QString>(by);
    };
    deps.syncRemovalErased = [sync] { return sync->removalErased(); };
    deps.clearSyncRemoval = [sync] { sync->acknowledgeRemoval(); };
    CloudAccount *cloud = &container.cloudAccount();
    // The account row shows the stored address; the welcome flow's signed-in line its display form.
    deps.accountEmail = [cloud] { return cloud->email(); };
    deps.displayEmail = [](const QString &address) { return CloudAccount::displayEmail(address); };
    deps.checkForUpdates = [alert = &container.updateAlert(), toasts = &container.toaster()] {
        return checkForUpdatesNow(alert, *toasts);
    };
    deps.openLanguageSettings = [] { return openLanguageSettings(); };
    deps.openNotificationSettings = [] { return openNotificationSettings(); };
    Notifier *notifier = &container.notifier();
    deps.notificationsAllowed = [notifier]() -> QCoro::Task<bool> { co_return notifier->isAuthorized(); };
    deps.alarmsAllowed = [] { return DesktopAlarms::notificationsGranted(); };
    DesktopAlarms *alarms = &container.alarms();
    deps.requestAlarms = [alarms]() -> QCoro::Task<bool> {
        // The refresh is awaited before the permission is read; reading it first would return the
        // state from before the refresh.
        auto refresh = alarms->refreshNotificationPermission();
        co_await refresh;
        co_return DesktopAlarms::notificationsGranted();
    };
    deps.startsAtLogin = [] { return DesktopEntry::autostartEnabled(); };
    ReminderScheduler *scheduler = &container.scheduler();
    deps.reschedule = [scheduler, clock = &container.clock()] { return scheduler->reschedule(clock->now()); };
    ProactiveService *proactive = &container.proactive();
    deps.refreshBrief = [proactive] { return proactive->refreshBrief(false); };
    deps.refreshCare = [proactive] { return proactive->refreshCare(true); };
    DataStore *store = &container.store();
    UserPreferences *preferences = &container.preferences();
    deps.refreshIdentity = [store, preferences] { SelfIdentity::refresh(*store, *preferences); };
    deps.selfPerson = &container.selfPerson();
    deps.region = &container.region();
    deps.announceSignIn = [cloud](const QString &mode) {
        AccountPageModel page;
        page.setAccount(cloud);
        return page.announceSignIn(mode);
    };
    return deps;
}

} // namespace

namespace {

// The tray's "sparkles": a four-pointed star drawn here, so no icon theme is needed.
QIcon sparklesIcon()
{
    // Draws one pixmap per size, so a near match can be picked instead of scaling a single
    // picture. Four quadratic curves join the tips, with control points close to the centre that
    // pull the sides inwards. At size 16 the centre is 8, the top tip lies at (8, 0.64), the right
    // tip at (15.36, 8) and the control point between them at (9.92, 6.08). The measures follow
    // the size, so the shape stays the same.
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

// The ids of the floating panels whose views show the container's models.
const QStringList &toolPanelIds()
{
    // closeWindows walks this list to drop each panel's hotkey action, Escape handler, content and
    // window. A tool panel filled in makeToolPanels or makeDeskServices belongs here too, or its
    // view would keep the object it shows. The list is built on the first call and kept.
    static const QStringList ids{QStringLiteral("calculator"), QStringLiteral("markdown"), QStringLiteral("calendar"),
                                 QStringLiteral("clipboard"), QStringLiteral("formatter"), QStringLiteral("menubar")};
    return ids;
}

} // namespace

AppScreens::AppScreens(AppContainer &container, AppDelegate &delegate, QQmlApplicationEngine &engine, QObject *parent)
    : QObject(parent), m_container(container), m_delegate(delegate), m_engine(engine)
{
    // Every view of the window and the panels shows the container's toasts.
    Toaster::showOn(engine, container.toaster());
    // Where no polkit agent can ask, the owner types the login password into our own prompt.
    m_ownerPasswordWindow = new OwnerPasswordWindow(&engine, this);
    // The window is also the context of this connection, so deleting it in closeWindows ends the
    // connection, and the lambda's plain pointer is not used afterwards.
    connect(&container.ownerPasswordRequests(), &OwnerPasswordRequests::asked, m_ownerPasswordWindow,
            [window = m_ownerPasswordWindow](const QString &reason, const QString &error,
                                             const OwnerPasswordPrompt::Answer &answer) {
                window->ask(reason, error, answer);
            });
    UserPreferences &preferences = container.preferences();
    Appearance &appearance = container.appearance();
    // Applied once by hand because the signal below reports only later changes; without this a
    // stored appearance would wait until the user changed it.
    appearance.apply(preferences.appearance());
    connect(&preferences, &UserPreferences::appearanceChanged, this,
            [&preferences, &appearance] { appearance.apply(preferences.appearance()); });

    // These steps follow their dependencies, as they pass on pointers that earlier ones set. The
    // navigator takes m_chat, the home and record screens take m_navigator, the connector pages
    // take m_filing and the settings step connects to m_home. Callbacks that capture this are less
    // strict: they read the members when they run, which may be after a later step has filled
    // them.
    makeChat();
    makeNavigation();
    makeHomeScreens();
    makeRecordScreens();
    // Made before the sync and the family screens because both receive this same object, so what
    // one of them notes there the other can see.
    m_justJoined = new JustJoined(this);
    m_syncScreens = makeSyncScreens();
    // One engine object serves the family screens and the family home, so both work from the same
    // state and signals.
    FamilyScreenEngine *familySeam = makeFamilyEngine();
    m_familyScreens = makeFamilyScreens(familySeam);
    m_familyHome = makeFamilyHome(familySeam);
    makeMeScreen();
    connect(m_familyHome, &FamilyHomeScreens::changed, m_me, &MeScreenModel::refresh);
    makePlanScreens();
    makeCalendarScreens();
    makeDataScreen();
    makeFilingSheets();
    makeConnectorScreens();
    makeSettingsScreens();
    // The permission probe is made here, ahead of the quick ask and the auto-fill, whose checks
    // look at it. The field watcher does not exist yet at this point, hence the null test in the
    // assist settings' callback.
    makeDeskServices();
    makeFloatingPanels();
    makeAutoFill();
    makeLauncher();
    makeToolPanels();
    makeCommands();

    // The action reads m_trayPanel on each press. closeWindows takes the action away before it
    // deletes the panel, and that order has to stay.
    container.hotkeyState().setAction(QStringLiteral("menuBar"), [this] { m_trayPanel->toggle(); });

    // An opened notification brings up the assistant on its question; one with an inbox item
    // opens that item (now read), one with a bare prompt starts a chat.
    Navigator *navigator = m_navigator;
    DataStore *inboxStore = &container.store();
    AppWindows *windows = &container.windows();
    // Every answer to a Downloads suggestion brings the window up, a dismissal too.
    connect(&container.notifier(), &Notifier::filingAnswered, this,
            [windows, downloads = &container.downloads()](const QString &path, const QString &action) {
                windows->showMainWindow();
                downloads->respond(path, action);
            });
    connect(&container.notifier(), &Notifier::opened, this,
            [windows, navigator, inboxStore](const QString &prompt, std::optional<qint64> inboxId) {
                windows->showMainWindow();
                if (inboxId) {
                    // The item may have been deleted since the notification was posted. Then
                    // nothing is found and the code goes on to the prompt, if there is one. When
                    // the item is found, the return keeps the prompt from starting a second chat,
                    // and the save after setRead is what the badge's recount listens for.
                    if (const auto item = inboxStore->first<InboxItem>(InboxItem::q(InboxItem::f_id) == *inboxId)) {
                        item->setRead(true);
                        inboxStore->save();
                        navigator->openInChat(item->kind(), item->refId(), item->title(), item->body(),
                                              item->prompt(), QStringLiteral("通知"));
                        return;
                    }
                }
                if (!prompt.isEmpty())
                    navigator->openChat(prompt);
            });
    connect(&container.notifier(), &Notifier::inboxOpened, this, [windows, navigation = m_sidebarNavigation] {
        windows->showMainWindow();
        navigation->open(SidebarItem::inbox);
    });
    connect(&container.windows(), &AppWindowRequests::openChatRequested, navigator,
            [navigator](const QString &prompt) { navigator->openChat(prompt); });

    // Set once now, then again after saves that touch inbox items or chat messages, the two kinds
    // of record inboxCount adds up. Leaving one of them out would let the badge go stale when just
    // that kind changes.
    m_sidebar->setInboxBadge(inboxCount());
    container.store().onSavesOf(DataStore::modelNames<InboxItem, MessageRecord>(), this,
                                [this] { m_sidebar->setInboxBadge(inboxCount()); });

    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    AppRouter *router = &container.router();
    connect(router, &AppRouter::pendingChanged, this, &AppScreens::handlePendingRequest);
    // An opened family invite: the invitation sheet closes and me → family → join opens, where
    // the join screen takes the invite.
    connect(router, &AppRouter::familyInviteChanged, this, [router, navigation = m_sidebarNavigation] {
        // Without an invite, as after it has been cleared, there is nothing to join and the
        // current page stays.
        if (!router->familyInvite())
            return;
        navigation->setInvitingFamily(false);
        navigation->open(SidebarItem::me, Route::make(Route::Case::family));
        navigation->go(Route::make(Route::Case::familyJoin));
    });
    // A request stored before the connection above was made has already sent its signal, so it is
    // fetched here by hand. When nothing waits, the call returns without touching the chat.
    handlePendingRequest();
}

AppScreens::~AppScreens()
{
    closeWindows();
}

// Takes down what could still call into this object or show its models. It needs the container to
// be alive, because hotkeys and tool panels are cleared there. The destructor calls it as well, so
// the flag turns a second call into nothing.
void AppScreens::closeWindows()
{
    if (m_closed)
        return;
    m_closed = true;
    // exchange clears the member before the object is destroyed, so a callback that tests the
    // pointer while the deletion runs finds null instead of a half-destroyed object. Deleting a
    // null pointer does nothing, so a window that was not made needs no test.
    delete std::exchange(m_ownerPasswordWindow, nullptr);
    if (m_tray)
        m_tray->hide();
    HotkeyState &hotkeys = m_container.hotkeyState();
    // These actions call through members that are deleted below, so they go first; a key pressed
    // afterwards finds no action. The tool panels' own actions are cleared in the loop further
    // down.
    for (const char *id : {"menuBar", "globalSearch", "quickAsk", "launcher", "autoFill"})
        hotkeys.setAction(QString::fromLatin1(id), {});
    // The watcher goes before the auto-fill controller because its openPanel callback calls that
    // controller.
    delete std::exchange(m_fieldWatcher, nullptr);
    delete std::exchange(m_autoFill, nullptr);
    // The handler holds a plain pointer to the launcher model, a child of this object that ends
    // with it.
    m_container.toolPanels().setEscapeHandler(QStringLiteral("launcher"), {});
    delete std::exchange(m_launcherPanel, nullptr);
    // Its chat model holds the container's runner and store.
    delete std::exchange(m_quickAsk, nullptr);
    // The tools' panels outlive this object; their views hold the container's models.
    for (const QString &id : toolPanelIds()) {
        hotkeys.setAction(id, {});
        m_container.toolPanels().setEscapeHandler(id, {});
        if (ToolPanelController *panel = m_container.toolPanels().byId(id)) {
            // The controller stays with the container; what is removed is its content, whose
            // callback holds pointers from this object, and the window built from it. The content
            // goes first, so the window cannot be filled from the old callback again. For menubar
            // this must also come before m_trayPanel is deleted, since that content reads the
            // pointer.
            panel->setContent({});
            delete panel->panel();
        }
    }
    m_computerUsePanel.reset();
    delete std::exchange(m_trayPanel, nullptr);
    delete std::exchange(m_permissionsWindow, nullptr);
}

// These getters hand out the container's own objects and keep no copies. They take the address of
// what the container refers to, so the pointers are valid for as long as the container lives. The
// calculator, markdown and formatter models here are the ones the floating panels show too, which
// keeps sidebar and panel in step.
UpdateAlert *AppScreens::updateAlert() const { return &m_container.updateAlert(); }
Appearance *AppScreens::appearance() const { return &m_container.appearance(); }
DownloadsWatcher *AppScreens::downloadsWatcher() const { return &m_container.downloads(); }
UserPreferences *AppScreens::preferences() const { return &m_container.preferences(); }
ServiceSettings *AppScreens::serviceSettings() const { return &m_container.settings(); }
CalculatorModel *AppScreens::calculatorModel() const { return &m_container.calculator(); }
MarkdownModel *AppScreens::markdownModel() const { return &m_container.markdown(); }
ClipboardStore *AppScreens::clipboardStore() const { return &m_container.clipboardHistory(); }
FormatterModel *AppScreens::formatterModel() const { return &m_container.formatter(); }
CloudAccount *AppScreens::cloudAccount() const { return &m_container.cloudAccount(); }

// Fills a fresh struct on each call, for the main chat and for each chat the quick ask makes.
// Consent is passed as functions over the preferences, so a change made in one chat counts at the
// next check in another. saveSecretDraft captures this, so a chat must not use it after this
// object is gone.
ChatDeps AppScreens::chatDeps()
{
    // Every chat model of the program runs with the same consent, secret checks and services.
    UserPreferences &preferences = m_container.preferences();
    ChatDeps chat;
    chat.clock = &m_container.clock();
    chat.runner = &m_container.runner();
    chat.store = &m_container.store();
    chat.plans = m_container.sharedPlans();
    chat.owner = m_container.ownerAuthenticator();
    chat.cardActions = m_container.cardActions();
    chat.settings = &m_container.settings();
    chat.preferences = &preferences;
    chat.aiConsent = [&preferences] { return preferences.aiConsent(); };
    chat.setAiConsent = [&preferences](bool value) { preferences.setAiConsent(value); };
    chat.toasts = &m_container.toaster();
    // The vault's secret detector keeps passwords out of what reaches the model; a secret
    // the user saves instead waits as a draft for a new asset in the editor.
    chat.containsSecret = [](const QString &text) { return !SecretScrubber::scan(text).isEmpty(); };
    chat.maskSecrets = [](const QString &text) { return SecretScrubber::scrub(text); };
    chat.saveSecretDraft = [this](const QString &text) {
        // Scans the text itself instead of relying on an earlier containsSecret, and leaves
        // without opening the editor when nothing is found. Of several hits just the first becomes
        // a draft. The draft is stored before the navigation, so it is in place when the editor
        // opens. m_navigator is made after the chat but read only when the callback runs.
        const auto hits = SecretScrubber::scan(text);
        if (hits.isEmpty())
            return;
        m_container.assetDraft().set(AssetDraft::fromMessage(text, hits.first()));
        m_navigator->goTo(QStringLiteral("assetEdit"), 0);
    };
    chat.keepAlive = m_container.replyKeepAlive();
    chat.chatLog = [](const QString &line) { ChatLogRing::shared().add(line); };
    chat.speechRecognizer = m_container.speechRecognizer();
    return chat;
}

// The main chat, the vault's screens and the model-service screens.
void AppScreens::makeChat()
{
    UserPreferences &preferences = m_container.preferences();
    // The main chat starts from the shared set and adds speech and the layout log on top; the
    // quick ask's chats get the shared set alone.
    ChatDeps chat = chatDeps();
    // The chat view model's speaker is the one speaker: its read-aloud buttons and these hooks.
    chat.autoSpeak = [&preferences] { return preferences.autoSpeak(); };
    // m_chat is still unset while these lambdas are written, as they go into the object it will
    // point to. They read the member when they run, so the chat model must not call them from
    // inside its own constructor.
    chat.speak = [this](const QString &text) { m_chat->speaker()->speak(text); };
    chat.stopSpeaking = [this] { m_chat->speaker()->stop(); };
    chat.logOpen = [](std::optional<qint64> conversation, const QList<StoredMessage> &messages,
                      const QHash<qint64, chatcard::ChatCard> &cards) {
        // Reduces the cards to their type names under the same keys, and logs the row kinds worked
        // out from messages and types. The cards' other content is not passed on.
        QHash<qint64, QString> types;
        for (auto it = cards.cbegin(); it != cards.cend(); ++it)
            types.insert(it.key(), it.value().type);
        ChatLayoutLog::shared().logOpen(conversation, ChatLayoutLog::rowKinds(messages, types));
    };
    m_chat = new ChatViewModel(std::move(chat), this);

    VaultDeps vault;
    vault.vault = &m_container.assetVault();
    vault.assets = &m_container.assets();
    vault.store = &m_container.store();
    vault.draft = &m_container.assetDraft();
    vault.toasts = &m_container.toaster();
    // Never the PRIMARY selection; marked concealed and cleared after a minute.
    vault.copySecret = [](const QString &text) { copyConcealed(text, 60); };
    vault.openAddress = [](const QString &address) { QDesktopServices::openUrl(QUrl(address)); };
    vault.captureExclusion = createDesktopCaptureExclusion();
    m_vaultScreens = new VaultScreens(std::move(vault), this);

    m_modelServices = new ModelServices(m_container.settings(), preferences, m_container.toaster(), &m_container.session(),
                                        &m_container.modelList(), &m_container.searchBackends(), m_container.region(),
                                        this);
    // Passes both requests on as signals of this object, since changing the page is left to
    // whoever listens to it.
    connect(m_modelServices, &ModelServices::providerRequested, this, &AppScreens::providerRequested);
    connect(m_modelServices, &ModelServices::backRequested, this, &AppScreens::settingsBackRequested);
}

// One navigator over the chat, the sidebar state with its hooks on the navigator, the column rule.
void AppScreens::makeNavigation()
{
    NavigatorDeps deps;
    deps.clock = &m_container.clock();
    deps.chat = m_chat;
    deps.store = &m_container.store();
    deps.selfPerson = &m_container.selfPerson();
    PlanRepository *plans = &m_container.plans();
    // Looks the plan up by id for the given day at the time of the call. An id that finds nothing
    // gives no intent, so the navigator gets no card for a plan that was removed in the meantime.
    deps.planIntent = [plans](qint64 id, const Day &today, const QString &from) -> std::optional<IntentCards::Intent> {
        const auto item = plans->item(id, today);
        if (!item)
            return std::nullopt;
        return IntentCards::plan(*item, today, from);
    };
    m_navigator = new Navigator(std::move(deps), this);
    m_sidebarNavigation = new SidebarNavigation(this);
    m_sidebarNavigation->attach(m_navigator);
    m_sidebar = new SidebarModel(this);
    m_layout = new RootLayout(this);
}

void AppScreens::makeSettingsScreens()
{
    AppContainer &container = m_container;
    m_settingsScreens = new SettingsScreens(settingsDeps(container, m_navigator), this);
    SyncEngine *syncEngine = &container.syncEngine();
    // The sync values in SettingsDeps are plain functions and cannot announce a change, so these
    // signals make the screens ask again. A row that reads a further sync value needs its signal
    // in this list, or it shows the old value until something else causes a refresh.
    for (auto signal : {&SyncEngine::isEnabledChanged, &SyncEngine::lastErrorChanged, &SyncEngine::peersChanged,
                        &SyncEngine::rosterStateChanged})
        connect(syncEngine, signal, m_settingsScreens, &SettingsScreens::notifyChanged);
    connect(&container.cloudAccount(), &CloudAccount::emailChanged, m_settingsScreens, &SettingsScreens::notifyChanged);

    ServiceSettings &settings = container.settings();
    UserPreferences &preferences = container.preferences();
    for (auto signal : {&UserPreferences::userNameChanged, &UserPreferences::monthlyBudgetChanged})
        connect(&preferences, signal, m_home, &HomeScreenModel::refresh);
    // A key or consent given while the home screen shows starts today's brief.
    ProactiveService *proactive = &container.proactive();
    // Runs whichever way the key or the consent changed, as it does not look at the new value. The
    // automatic retry is allowed again first, since the request below is an unforced one. The
    // refresh comes in between, so the page has the new state before the request starts.
    const auto startBrief = [this, proactive] {
        proactive->allowAutomaticRetry();
        m_home->refresh();
        m_home->generateBrief(false);
    };
    connect(&settings, &ServiceSettings::hasApiKeyChanged, m_home, startBrief);
    connect(&preferences, &UserPreferences::aiConsentChanged, m_home, startBrief);

    GlobalSearchDeps search;
    search.store = &container.store();
    search.selfPerson = &container.selfPerson();
    // The search sheet is closed before the hit is opened, since the hit appears in the window
    // under that sheet.
    search.open = [this](const SearchHit &hit) {
        m_sidebarNavigation->setSearching(false);
        openSearchHit(hit);
    };
    m_globalSearch = new GlobalSearchModel(std::move(search), this);
}

void AppScreens::makeHomeScreens()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    ServiceSettings &settings = container.settings();
    UserPreferences &preferences = container.preferences();
    HomeDeps home;
    home.userName = [&preferences] { return preferences.userName(); };
    home.selfPerson = &container.selfPerson();
    home.monthlyBudget = [&preferences] { return preferences.monthlyBudget(); };
    home.hasApiKey = [&settings] { return settings.hasApiKey(); };
    home.aiConsent = [&preferences] { return preferences.aiConsent(); };
    home.toasts = &container.toaster();
    home.clock = &container.clock();
    home.plans = &container.planFigures();
    ProactiveService *proactive = &container.proactive();
    // Turns the callback form that the home screen uses into an awaited call. The inner lambda
    // captures nothing and takes everything as parameters: a coroutine keeps copies of its
    // parameters across a suspension, but captures stay in the closure, which is gone when the
    // expression ends. done gets no value after a success and the error text after a caught
    // failure.
    home.generateBrief = [proactive](bool force, std::function<void(std::optional<QString>)> done) {
        [](ProactiveService *proactive, bool force,
           std::function<void(std::optional<QString>)> done) -> QCoro::Task<void> {
            std::optional<QString> error;
            try {
                auto run = proactive->generateBrief(force);
                co_await run;
            } catch (const LLMError &failure) {
                // LLMError brings a description of its own, so its handler stands before the
                // general one, which has just what().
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
    InboxDeps inbox;
    inbox.toasts = &container.toaster();
    inbox.clock = &container.clock();
    FamilySync *familySync = &container.family();
    AppContainer *app = &container;
    inbox.familyChanged = [app] { app->familyChanged(); };
    inbox.answerMerge = [familySync, app](const MergePair &pair) {
        answerMerge(familySync->merges(), pair, true, [app] { app->familyChanged(); }, app->toaster());
    };
    inbox.decline = [familySync](const MergePair &pair) { familySync->merges().decline(pair.privateUid, pair.familyUid); };
    inbox.answerFiling = [downloads = &container.downloads()](const QString &path, const QString &action) {
        // An answer given in the inbox goes to the same respond call as one given on the
        // notification, but no window is brought up here.
        downloads->respond(path, action);
    };
    inbox.tools = &container.registry();
    m_inbox = new InboxScreenModel(&store, m_navigator, std::move(inbox), this);
}

void AppScreens::makeRecordScreens()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    ServiceSettings &settings = container.settings();
    UserPreferences &preferences = container.preferences();
    FamilySync *familySync = &container.family();
    AppContainer *app = &container;
    // The record screens' models, made per page by the window's route builders.
    RecordDeps records;
    records.store = &store;
    records.settings = &settings;
    records.preferences = &preferences;
    records.owner = container.ownerAuthenticator();
    records.navigator = m_navigator;
    records.documentHandOver = &container.documentHandOver();
    records.toasts = &container.toaster();
    records.selfPerson = &container.selfPerson();
    records.clock = &container.clock();
    records.region = &container.region();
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
    // The configuration is looked up when the client is made. An empty model name is first turned
    // into no value, because llmConfig takes the model as optional: a pick with id X and an empty
    // model asks for X without naming a model.
    records.scanClient = [session, configs](const ScanRoute::Pick &pick) -> std::shared_ptr<LLMClient> {
        const std::optional<QString> model = pick.model.isEmpty() ? std::nullopt : std::optional<QString>(pick.model);
        return std::make_shared<OpenAIClient>(session, OpenAIClient::fixedConfig(configs->llmConfig(pick.id, model)));
    };
    records.markNoImages = [&settings](const ScanRoute::Pick &pick) {
        // Records for this service and model, with the present time, that images are not taken, so
        // the finding belongs to the pair and not to the service as a whole.
        settings.updateCaps(pick.id, pick.model, false, std::nullopt, QDateTime::currentDateTime());
    };
    records.setAiConsent = [&preferences](bool value) { preferences.setAiConsent(value); };
    records.questions = &container.oneShotQuestions();
    records.context = &container.context();
    records.hasApiKey = [&settings] { return settings.hasApiKey(); };
    records.aiConsent = [&preferences] { return preferences.aiConsent(); };
    records.plans = &container.planFigures();
    m_records = new RecordScreens(std::move(records), this);
}

void AppScreens::makeMeScreen()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    UserPreferences &preferences = container.preferences();
    MeDeps meDeps;
    meDeps.selfPerson = &container.selfPerson();
    SyncEngine *syncEngine = &container.syncEngine();
    meDeps.syncRemovedBy = [syncEngine]() -> std::optional<QString> {
        const QString by = syncEngine->removedBy();
        return by.isEmpty() ? std::nullopt : std::optional<QString>(by);
    };
    meDeps.syncRemovalErased = [syncEngine] { return syncEngine->removalErased(); };
    meDeps.acknowledgeSyncRemoval = [syncEngine] { syncEngine->acknowledgeRemoval(); };
    // The family's summary and removal notice come from the family home, made before.
    FamilyHomeScreens *familyHome = m_familyHome;
    meDeps.familySummary = [familyHome] { return familyHome->summaryText(); };
    meDeps.familyRemovedFrom = [familyHome]() -> std::optional<QString> {
        if (!familyHome->deps().engine)
            return std::nullopt;
        return familyHome->deps().engine->removedFrom();
    };
    meDeps.acknowledgeFamilyRemoval = [familyHome] { familyHome->acknowledgeRemoval(); };
    DataSources *sources = &container.sources();
    Connectors *connectors = &container.connectors();
    meDeps.healthImport = [sources] { return sources->healthImport(); };
    meDeps.calendarRead = [sources] { return sources->calendarRead(); };
    meDeps.enabledConnectorNames = [connectors] {
        QStringList names;
        // Walks the connectors at each call, so the names reflect what is switched on now. An
        // available connector that is off is left out.
        for (Connector *connector : connectors->availableConnectors())
            if (connector->enabled())
                names << connector->name();
        return names;
    };
    m_me = new MeScreenModel(&store, &preferences, m_navigator, std::move(meDeps), this);
    // The names above are worked out on demand, so the page has to be told when a connector's
    // state or the calendar reading changes; these connections do that.
    for (Connector *connector : connectors->availableConnectors())
        connect(connector, &Connector::stateChanged, m_me, &MeScreenModel::refresh);
    connect(sources, &DataSources::calendarReadChanged, m_me, &MeScreenModel::refresh);
}

void AppScreens::makePlanScreens()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    PlanRepository *plans = &container.plans();
    PlanScreenServices::Deps deps;
    deps.clock = &container.clock();
    deps.store = &store;
    deps.plans = plans;
    // The same figures object goes to the home screen, the record pages and the tray, so they all
    // work from one set of numbers.
    deps.figures = &container.planFigures();
    deps.navigator = m_navigator;
    deps.selfPerson = &container.selfPerson();
    deps.toasts = &container.toaster();
    m_planServices = new PlanScreenServices(std::move(deps), this);
}

void AppScreens::makeCalendarScreens()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    DataSources *sources = &container.sources();
    CalendarServices::Deps deps;
    deps.clock = &container.clock();
    deps.store = &store;
    deps.holidays = &container.holidays();
    deps.defaults = &appDefaults();
    // Guarded pointers instead of plain ones: once the navigator or the sidebar state is
    // destroyed, the call returns null, which the caller can test.
    deps.navigator = [navigator = QPointer<Navigator>(m_navigator)] { return navigator.data(); };
    deps.sidebarNavigation = [navigation = QPointer<SidebarNavigation>(m_sidebarNavigation)] { return navigation.data(); };
    deps.windows = &container.windows();
    deps.refreshHolidays = [holidays = &container.holidays()] { holidays->refresh(); };
    deps.selfPerson = &container.selfPerson();
    deps.region = &container.region();
    // The calendars' events show only while calendar reading is switched on.
    CalendarReader *reader = &container.calendarReader();
    // The switch is looked at on each call. When reading is off, the result is a task that has
    // already finished with an empty list, so the caller awaits the same type in both cases. The
    // inner lambda is the coroutine; the outer one merely returns a task and may end right away.
    deps.events = [sources, reader](Day day, int days) -> QCoro::Task<QList<SourceContext::Event>> {
        if (sources->calendarRead())
            return reader->readEvents(day, days);
        return []() -> QCoro::Task<QList<SourceContext::Event>> { co_return {}; }();
    };
    m_calendarServices = new CalendarServices(std::move(deps), this);
    // Both the switch and the reader's own state bear on what the events callback returns, so a
    // change in either makes the views ask again.
    connect(sources, &DataSources::calendarReadChanged, m_calendarServices, &CalendarServices::eventsChanged);
    connect(reader, &CalendarReader::statusChanged, m_calendarServices, &CalendarServices::eventsChanged);
}

void AppScreens::makeDataScreen()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    FamilySync *familySync = &container.family();
    // The data screen: backups, restores and the wipe, coordinated with the personal circle.
    BackupServices::Deps deps;
    deps.store = &store;
    deps.imagesFolder = LocalImage::directory();
    deps.appVersion = QCoreApplication::applicationVersion();
    SyncEngine *personal = &container.syncEngine();
    deps.syncEnabled = [personal] { return personal->isEnabled(); };
    // The captured pointer is used before the first suspension. That matters in a lambda
    // coroutine, as its captures belong to the closure and not to the coroutine's frame; after
    // co_await they may be read only while the closure is still alive. The same holds for the
    // three callbacks like it below.
    deps.leaveSync = [personal]() -> QCoro::Task<void> {
        auto leaving = personal->turnOff(true);
        co_await leaving;
    };
    deps.deviceName = [personal] { return personal->selfInfo().name; };
    deps.eraseEverywhere = [personal]() -> QCoro::Task<bool> {
        auto erasing = personal->eraseEverywhere();
        co_return co_await erasing;
    };
    deps.scheduleFamilyClear = [familySync](bool wipe) -> QCoro::Task<void> {
        auto scheduling = familySync->scheduleClear(wipe);
        co_await scheduling;
    };
    deps.applyFamilyClear = [familySync]() -> QCoro::Task<void> {
        auto applying = familySync->applyPendingClear();
        co_await applying;
    };
    // Once the store's content has been replaced, the messages the chat has loaded no longer match
    // it, so it loads them again. The guarded pointer turns the call into nothing if the chat is
    // gone first.
    deps.replaced = [chat = QPointer<ChatViewModel>(m_chat)] {
        if (chat)
            chat->reload();
    };
    deps.newConversation = [chat = QPointer<ChatViewModel>(m_chat)] {
        if (chat)
            chat->newConversation();
    };
    deps.toasts = &container.toaster();
    deps.owner = container.ownerAuthenticator();
    auto *backup = new BackupServices(std::move(deps), this);
    connect(personal, &SyncEngine::isEnabledChanged, backup, &BackupServices::syncChanged);
    m_dataScreen = new DataScreenModel(backup, this);
}

// The window's drop target with the statement and trip sheets.
void AppScreens::makeFilingSheets()
{
    AppContainer &container = m_container;
    DataStore &store = container.store();
    FilingScreenServices::Deps deps;
    deps.store = &store;
    deps.toasts = &container.toaster();
    m_filing = new FilingSheets(&container.filing(), new FilingScreenServices(std::move(deps), this),
                                m_sidebarNavigation, this);
}

// The me tab's connectors and data-sources pages; the bill row opens a picked file in the
// window's statement sheet, the one a dropped file opens.
void AppScreens::makeConnectorScreens()
{
    AppContainer &container = m_container;
    auto statementImport = [filing = QPointer<FilingSheets>(m_filing)](const QString &path) {
        // The file is read with the size limit for statements. No bytes, or sheets that are
        // already gone, give false and nothing opens; true means that the statement sheet was
        // handed the content. It gets the bare file name and not the path, so /a/b/may.csv is
        // passed as may.csv.
        const std::optional<QByteArray> bytes = RegularFile::read(path, StatementFile::maxFileSize);
        if (!bytes || !filing)
            return false;
        filing->openStatement(QFileInfo(path).fileName(), *bytes);
        return true;
    };
    m_connectorScreens = new ConnectorScreens(&container.connectors(), &container.sources(), &container.calendarReader(),
                                              std::move(statementImport), this);
}

SyncScreens *AppScreens::makeSyncScreens()
{
    AppContainer &container = m_container;
    SyncScreens::Deps sync;
    // Puts the container's personal sync engine, the one the settings rows also watch, behind the
    // interface of the sync pages. The problem text is a callback, so it is asked for when needed
    // and not fixed here.
    auto *engine = new SyncEngineScreens(container.syncEngine(), &container.personalSyncSource(), &appDefaults(),
                                         [&container] { return container.personalSyncProblem(); }, this);
    sync.engine = engine;
    sync.account = new CloudSyncAccount(container.cloudAccount(), this);
    sync.defaults = &appDefaults();
    sync.clock = &container.clock();
    SyncEngine *family = &container.familyEngine();
    // Asks the family's engine, not the personal one that the pages otherwise work on.
    sync.familyOn = [family] { return family->isEnabled(); };
    sync.familyName = [familySync = &container.family()] { return familySync->name(); };
    sync.parseLink = [](const QString &text) { return LinkRequest::parse(text); };
    sync.router = &container.router();
    sync.justJoined = m_justJoined;
    sync.authenticate = ownerCheck(container);
    sync.toasts = &container.toaster();
    return new SyncScreens(std::move(sync), this);
}

FamilyScreenEngine *AppScreens::makeFamilyEngine()
{
    AppContainer &container = m_container;
    FamilySyncScreenEngine::Deps engine;
    engine.family = &container.family();
    engine.personal = &container.syncEngine();
    CloudAccount *cloud = &container.cloudAccount();
    engine.signedIn = [cloud] { return cloud->signedIn(); };
    engine.familyChanged = [app = &container] { app->familyChanged(); };
    // The relay follows the cloud address while it has none of its own, as the engines' does.
    engine.relayBase = [] {
        // serverBase can put a reason into this string. The callback returns the address alone, so
        // the text is dropped here.
        QString why;
        return RelayClient::serverBase(&why);
    };
    engine.session = &container.session();
    auto *seam = new FamilySyncScreenEngine(std::move(engine), this);
    // The signed-in state is read from the cloud account through a plain function, so a changed
    // address is what tells the family pages to read it again after signing in or out.
    connect(cloud, &CloudAccount::emailChanged, seam, &FamilyScreenEngine::signedInChanged);
    return seam;
}

FamilyScreens *AppScreens::makeFamilyScreens(FamilyScreenEngine *engine)
{
    FamilyScreens::Deps family;
    family.engine = engine;
    family.router = &m_container.router();
    family.justJoined = m_justJoined;
    family.authenticate = ownerCheck(m_container);
    family.toasts = &m_container.toaster();
    family.wallClock = &m_container.clock();
    // Goes back first, so the claim page takes the place of the page that asked for it instead of
    // lying on top of it.
    family.openClaim = [nav = m_navigator] {
        nav->back();
        nav->go(Route::make(Route::Case::familyClaim));
    };
    return new FamilyScreens(std::move(family), this);
}

FamilyHomeScreens *AppScreens::makeFamilyHome(FamilyScreenEngine *seam)
{
    AppContainer &container = m_container;
    FamilyHomeScreens::Deps deps;
    deps.engine = seam;
    deps.store = &container.store();
    deps.syncScreens = m_syncScreens;
    Navigator *nav = m_navigator;
    deps.go = [nav](const QString &route, qint64 number, const QString &text) { nav->goTo(route, number, text); };
    deps.back = [nav] { nav->back(); };
    deps.toasts = &container.toaster();
    return new FamilyHomeScreens(std::move(deps), this);
}

void AppScreens::makeFloatingPanels()
{
    // Floating windows share the main engine, and so its theme.
    setPanelEngine(&m_engine);

    // The panel has the id search, while its hotkey is registered as globalSearch; the two names
    // are not interchangeable.
    ToolPanelController *panel = m_container.toolPanels().byId(QStringLiteral("search"));
    panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Launcher/GlobalSearchView.qml")), [this] {
                           return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_globalSearch)}};
                       }});
    m_container.hotkeyState().setAction(QStringLiteral("globalSearch"), [panel] { panel->toggle(); });

    QuickAskDeps quick;
    quick.desktop = m_container.selection();
    quick.clock = &m_container.clock();
    // Each call makes a separate chat model with the given parent, so a quick question does not
    // disturb the conversation open in the main window. Both kinds of chat share the container's
    // store.
    quick.makeChat = [this](QObject *parent) { return new ChatViewModel(chatDeps(), parent); };
    // Without a probe the answer is no, so a missing probe counts as a missing permission and not
    // as a granted one.
    quick.trusted = [this] {
        return m_permissionProbe && m_permissionProbe->granted(DesktopPermission::accessibility);
    };
    quick.language = [] { return currentLanguage(); };
    quick.windows = &m_container.windows();
    // A quick chat without a conversation to continue starts a new one in the main window;
    // otherwise the main chat would go on showing whatever was open there before.
    quick.continueInMain = [this](std::optional<qint64> conversation) {
        if (conversation)
            m_chat->open(*conversation);
        else
            m_chat->newConversation();
        m_navigator->setChatPresented(true);
    };
    quick.openModelSettings = [this] { emit settingsRequested(); };
    quick.navigate = [this](const QString &route, const QVariant &id) {
        // toLongLong gives 0 for an id that is empty or not a number, so a route without a record
        // arrives with 0.
        m_navigator->goTo(route, id.toLongLong());
    };
    quick.activation = &m_container.windowActivation();
    m_quickAsk = new QuickAskController(std::move(quick), this);
    m_container.hotkeyState().setAction(QStringLiteral("quickAsk"), [this] { m_quickAsk->toggle(); });

}

void AppScreens::makeAutoFill()
{
    AppContainer *container = &m_container;
    auto trusted = [this] { return m_permissionProbe && m_permissionProbe->granted(DesktopPermission::accessibility); };
    AutoFillDeps fill;
    // The user's own id is taken before the read is handed over, so the loader needs nothing but
    // the reader it is given and a plain number. It must not reach for the container's store in
    // there, as it may run on another thread.
    fill.readSources = [container] {
        const std::optional<qint64> self = container->selfPerson().id();
        return container->store().readOffThreadOrHere(
            [self](DataStore &reader) { return AutoFillController::loadSources(reader, self); });
    };
    fill.language = [] { return currentLanguage(); };
    fill.log = [container](const ActionLog &entry) { container->store().logAction(entry); };
    fill.windows = &container->windows();
    fill.owner = container->ownerAuthenticator();
    fill.desktop = container->selection();
    fill.screen = [] { return screenUnderMouse(); };
    fill.hud = [](const QString &text, const QString &symbol, double seconds) { MiniHUD::show(text, symbol, seconds); };
    m_autoFill = new AutoFillController(std::move(fill), this);
    m_autoFill->followSaves(container->store());
    m_container.hotkeyState().setAction(QStringLiteral("autoFill"), [this] { m_autoFill->toggle(); });

    FieldWatcherDeps watch;
    watch.watchFields = [] { return appDefaults().boolean(QString::fromLatin1(AssistSettingsModel::WatchFieldsKey)); };
    watch.hotkeyEnabled = [] {
        // An id that the feature list does not know counts as switched on; a known one decides by
        // its own setting.
        const auto feature = HotkeyFeature::byId(QStringLiteral("autoFill"));
        return !feature || feature->isEnabled();
    };
    watch.trusted = trusted;
    watch.waylandSession = isWaylandSession;
    // Shows the panel instead of toggling it, so that a field noticed while the panel is open does
    // not close it.
    watch.openPanel = [this] { m_autoFill->show(true); };
    watch.desktop = m_container.selection();
    m_fieldWatcher = new FieldWatcher(std::move(watch), this);
}

void AppScreens::makeLauncher()
{
    AppCatalog *catalog = &m_container.appCatalog();
    // The engine takes ownership of the provider, so it is not deleted here; views reach the icons
    // under the name appicon. The provider works on the container's icons, which therefore have to
    // stay alive while views still load images.
    m_engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(&m_container.appIcons()));
    LauncherDeps deps;
    deps.catalog = catalog;
    deps.clock = &m_container.clock();
    deps.icons = &m_container.appIcons();
    deps.usage = &m_container.launcherUsage();
    deps.folders = &m_container.launcherFolders();
    deps.launcher = &m_container.applicationLauncher();
    deps.notify = [](const QString &text) { MiniHUD::show(text, QStringLiteral("exclamationmark.triangle.fill"), 3); };
    m_launcherModel = new LauncherModel(std::move(deps), this);
    ToolPanelController::Spec spec;
    spec.id = QStringLiteral("launcher");
    spec.title = tr("应用启动器");
    spec.closesOnDeactivate = true;
    spec.size = &LauncherModel::panelSize;
    spec.dimsScreen = true;
    // Made here and not fetched from the container by id like the other tools' panels, so
    // closeWindows deletes the controller itself and not just its content and window.
    m_launcherPanel = new ToolPanelController(std::move(spec), m_container.toolPanels(), this);
    m_launcherPanel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Launcher/LauncherView.qml")), [this] {
                                     return QVariantMap{
                                         {QStringLiteral("model"), QVariant::fromValue<QObject *>(m_launcherModel)}};
                                 }});
    // The started application takes the focus; nothing is handed back.
    connect(m_launcherModel, &LauncherModel::launched, m_launcherPanel, [this] { m_launcherPanel->close(false); });
    // Escape ends renaming, then closes the open folder, and only then the launcher.
    LauncherModel *model = m_launcherModel;
    // The result says whether Escape has been used up. True keeps the launcher open because cancel
    // had something to end; false lets the panel close.
    m_container.toolPanels().setEscapeHandler(QStringLiteral("launcher"), [model] { return model->cancel(); });
    m_container.hotkeyState().setAction(QStringLiteral("launcher"), [this] {
        // The model is prepared when the press is about to open the panel and not when it is about
        // to close it, so the test has to come before toggle changes the visibility.
        if (!m_launcherPanel->isVisible())
            m_launcherModel->prepare();
        m_launcherPanel->toggle();
    });
}

// Opens a search hit by the type it holds: a page, a conversation, a reminder or a question for
// the assistant. The main window is brought up first, because the floating search can be used
// while that window is hidden. A hit of another type changes nothing more.
void AppScreens::openSearchHit(const SearchHit &hit)
{
    m_container.windows().showMainWindow();
    Navigator &navigator = *m_navigator;
    if (const auto *route = std::get_if<Route>(&hit.target)) {
        // The owner of the route is the sidebar item the page belongs to, so the selection in the
        // sidebar and the page agree.
        m_sidebarNavigation->open(Sidebar::owner(*route), *route);
    } else if (const auto *conversation = std::get_if<SearchHit::Conversation>(&hit.target)) {
        m_chat->open(conversation->id);
        navigator.setChatPresented(true);
    } else if (const auto *reminder = std::get_if<SearchHit::Reminder>(&hit.target)) {
        // The reminder is loaded again by its id, since it may have been deleted after the search
        // ran; then the window comes up and no chat opens.
        if (const auto record = m_container.store().first<Reminder>(Reminder::q(Reminder::f_id) == reminder->id))
            navigator.openInChat(QStringLiteral("reminder"), record->id(), record->title(), QString(), QString(),
                                 QStringLiteral("搜索"));
    } else if (const auto *ask = std::get_if<SearchHit::Ask>(&hit.target)) {
        m_chat->ask(std::nullopt, ask->text, false);
        navigator.setChatPresented(true);
    }
}

void AppScreens::makeToolPanels()
{
    // A desk tool's panel shows its view over the one object it is handed, and its hotkey toggles it.
    const auto showOnHotkey = [this](const QString &id, const QString &view, const QString &property,
                                     QObject *object) -> ToolPanelController * {
        // A null object or an unknown id ends in null, and then neither content nor hotkey is set.
        // The caller gets the controller back so that it can add more, as the markdown panel does
        // with its Escape handler.
        ToolPanelController *panel = object ? m_container.toolPanels().byId(id) : nullptr;
        if (!panel)
            return nullptr;
        // The view finds the object under the property name that the caller chose: store for the
        // clipboard, services for the calendar and model for the others. The function holds a
        // plain pointer, which is why closeWindows empties the contents.
        panel->setContent({QUrl(view), [property, object] {
                               return QVariantMap{{property, QVariant::fromValue<QObject *>(object)}};
                           }});
        m_container.hotkeyState().setAction(id, [panel] { panel->toggle(); });
        return panel;
    };
    showOnHotkey(QStringLiteral("clipboard"), QStringLiteral("qrc:/Ondrava/Utilities/ClipboardView.qml"),
                 QStringLiteral("store"), &m_container.clipboardHistory());
    showOnHotkey(QStringLiteral("formatter"), QStringLiteral("qrc:/Ondrava/Utilities/FormatterView.qml"),
                 QStringLiteral("model"), &m_container.formatter());
    // The desk tools' hotkeys open their views over the same models the sidebar screens show.
    showOnHotkey(QStringLiteral("calculator"), QStringLiteral("qrc:/Ondrava/Utilities/CalculatorView.qml"),
                 QStringLiteral("model"), &m_container.calculator());
    // The calendar's floating panel shows the screen with a close action.
    showOnHotkey(QStringLiteral("calendar"), QStringLiteral("qrc:/Ondrava/Connectors/CalendarToolView.qml"),
                 QStringLiteral("services"), m_calendarServices);
    if (ToolPanelController *panel = showOnHotkey(QStringLiteral("markdown"),
                                                  QStringLiteral("qrc:/Ondrava/Utilities/MarkdownToolView.qml"),
                                                  QStringLiteral("model"), &m_container.markdown())) {
        // Esc in the full preview returns to the split before it closes the panel.
        m_container.toolPanels().setEscapeHandler(QStringLiteral("markdown"), [panel] {
            // The window or its view may not exist, and then Escape is left to the panel. With
            // fullPreview set, the first Escape clears it and returns true, so the panel stays;
            // the second finds it cleared, returns false and lets the panel close.
            QQuickItem *view = panel->panel() ? panel->panel()->view() : nullptr;
            if (!view || !view->property("fullPreview").toBool())
                return false;
            view->setProperty("fullPreview", false);
            return true;
        });
    }
}

void AppScreens::makeDeskServices()
{
    // The two folder callbacks look up the chosen folders when they are called, so picking another
    // folder later is noticed. The probe belongs to this object; the monitor and the callbacks
    // below borrow plain pointers to it.
    m_permissionProbe = createDesktopPermissionProbe(
        [] { return CalendarReader::folderIn(appDefaults()); }, [] { return ContactsConnector::folderIn(appDefaults()); },
        m_container.accessibility(), m_container.desktopNotifier());
    m_permissions = new PermissionsMonitor(m_permissionProbe.get(), this);
    m_permissionsWindow = new PermissionsWindow(&m_engine, m_permissions);
    connect(&m_container.windows(), &AppWindowRequests::permissionsRequested, m_permissionsWindow,
            &PermissionsWindow::show);

    PermissionProbe *probe = m_permissionProbe.get();
    m_assistSettings = new AssistSettingsModel(m_container.hotkeyState(), {[probe] { return probe->granted(DesktopPermission::accessibility); },
                                               [this] {
                                                   // Null until makeAutoFill has run and again after
                                                   // closeWindows.
                                                   if (m_fieldWatcher)
                                                       m_fieldWatcher->refresh();
                                               },
                                               isWaylandSession},
                                              this);
    m_desktopSettings = new SettingsModel({setLaunchAtLogin, DesktopEntry::autostartEnabled, &m_container.toaster()}, this);

    ComputerUseToolDeps &computerUse = m_container.computerUse();
    m_computerUsePanel = std::make_unique<CUHUDPanel>(&m_engine, m_container.clock());
    CUHUDPanel *panel = m_computerUsePanel.get();
    ComputerUsePanelRequests *requests = &m_container.computerUsePanel();
    // The requests arrive as signals, so their sender needs no pointer to the panel. The panel is
    // the context of these connections, and a request made after closeWindows has deleted it
    // reaches nobody.
    connect(requests, &ComputerUsePanelRequests::showRequested, panel,
            [panel](std::shared_ptr<ComputerUseSession> session) { panel->show(std::move(session)); });
    connect(requests, &ComputerUsePanelRequests::hideLaterRequested, panel,
            [panel](double seconds) { panel->hideLater(seconds); });
    connect(requests, &ComputerUsePanelRequests::moveAwayRequested, panel,
            [panel](QPointF point, const std::function<void()> &moved) {
                // moved comes in as a reference that need not outlast the signal, so the coroutine
                // takes its own copy as a parameter. It is called once moveAway has finished;
                // calling it earlier would let the sender go on while the panel is still in the
                // way.
                [](CUHUDPanel *panel, QPointF point, std::function<void()> moved) -> QCoro::Task<void> {
                    co_await panel->moveAway(point);
                    moved();
                }(panel, point, moved);
            });
    std::shared_ptr<UIDriver> driver = computerUse.driver;
    ComputerUseToolDeps *services = &computerUse;
    m_computerUseSettings = new ComputerUseSettings(
        {[driver] { return driver->isTrusted(); }, [driver] { return driver->unavailableReason(); },
         [services](const QString &language) {
             // fillItems is an optional function and is looked at on each call, so it may be set
             // after this point; without it the labels are made from an empty list.
             return computerUseFillLabels(services->fillItems ? services->fillItems(language) : QList<CUFillItem>(), language);
         }},
        this);

    TrayPanelDeps tray;
    tray.store = &m_container.store();
    tray.navigator = m_navigator;
    tray.holidays = &m_container.holidays();
    tray.hotkeys = &m_container.hotkeyState();
    tray.planRows = [figures = &m_container.planFigures()](const Day &today) {
        return planUpcomingRows(figures->items(), today, currentLanguage());
    };
    tray.selfPerson = &m_container.selfPerson();
    tray.windows = &m_container.windows();
    tray.openSettings = [this] { emit settingsRequested(); };
    tray.quit = [] { QCoreApplication::quit(); };
    tray.trayGeometry = [this]() -> std::optional<QRect> {
        // No place is given while the icon does not exist, is hidden or reports an empty
        // rectangle, so the panel is not placed against a meaningless position.
        if (!m_tray || !m_tray->isVisible() || m_tray->geometry().isEmpty())
            return std::nullopt;
        return m_tray->geometry();
    };
    // Floating, the dashboard is the "menubar" tool panel, so one tool panel at a time covers it.
    if (ToolPanelController *panel = m_container.toolPanels().byId(QStringLiteral("menubar"))) {
        // m_trayPanel is set further down, after this callback is written. That works because the
        // callback reads the member when it runs, which must not happen before the controller
        // exists.
        panel->setContent({QUrl(QStringLiteral("qrc:/Ondrava/Shell/TrayToolView.qml")), [this] {
                               return QVariantMap{
                                   {QStringLiteral("content"), QVariant::fromValue<QObject *>(m_trayPanel->content())}};
                           }});
        TrayPanelDeps::Floating floating;
        floating.show = [panel](TrayDashboardContent *content) {
            // The panel is shown first, since its view may not exist until then. Only afterwards
            // can the content be put into the view and the focus moved to the dashboard.
            panel->show();
            if (QQuickItem *view = panel->panel() ? panel->panel()->view() : nullptr) {
                view->setProperty("content", QVariant::fromValue<QObject *>(content));
                QMetaObject::invokeMethod(view, "focusDashboard");
            }
        };
        floating.hide = [panel](bool restoreFocus) { panel->close(restoreFocus); };
        floating.visible = [panel] { return panel->isVisible(); };
        tray.floating = std::move(floating);
    }
    m_trayPanel = new TrayPanelController(&m_engine, std::move(tray));
    // The panel's plan rows come from the plans' figures, which arrive after the plans' saves.
    connect(&m_container.planFigures(), &PlanFigures::changed, this, [this] {
        if (m_trayPanel && m_trayPanel->window() && m_trayPanel->window()->isVisible())
            m_trayPanel->content()->refresh();
    });
}

void AppScreens::fillTrayMenu()
{
    // The menu is filled again each time it is about to open, so the old entries are removed
    // first, or they would pile up.
    m_trayMenu->clear();
    TrayDashboardContent *content = m_trayPanel->content();
    const QVariantList items = content->items();
    QString section;
    for (int i = 0; i < items.size(); ++i) {
        const QVariantMap item = items[i].toMap();
        // A heading is added where the section differs from the one before: rows in sections a, a,
        // b get a heading before the first and the third. Rows of one section must therefore
        // follow each other. As section starts empty, leading rows without a section get no
        // heading.
        if (item.value(QStringLiteral("section")).toString() != section) {
            section = item.value(QStringLiteral("section")).toString();
            m_trayMenu->addSection(TrayDashboardContent::sectionTitle(section));
        }
        QString text = item.value(QStringLiteral("title")).toString();
        const QString trailing = item.value(QStringLiteral("trailing")).toString();
        // Qt menus show the part after a tab in the shortcut column, so the trailing text stands
        // apart from the title.
        if (!trailing.isEmpty())
            text += u'\t' + trailing;
        // The row is activated by its position in the content's items, so headings must not be
        // counted and no row may be skipped. i is captured by value because the loop variable is
        // gone when the entry is chosen.
        QAction *action = m_trayMenu->addAction(text, content, [content, i] { content->activate(i); });
        action->setObjectName(item.value(QStringLiteral("id")).toString());
    }
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("打开岚朵"), content, &TrayDashboardContent::openMain)->setObjectName(QStringLiteral("menubar-open"));
    m_trayMenu->addAction(localizedText(QStringLiteral("设置")), content, &TrayDashboardContent::openSettings);
    m_trayMenu->addAction(tr("退出岚朵"), content, &TrayDashboardContent::quit);
}


// The menu commands that act on the window; the menu follows the chat column.
void AppScreens::makeCommands()
{
    m_commands = new AppCommands(m_container.hotkeyState(), this);
    AppCommands::Handlers handlers;
    handlers.openSettings = [this] { emit settingsRequested(); };
    // 搜索… (Ctrl+K): the global search as a sheet of the main window, from an empty query.
    handlers.search = [this] {
        m_container.windows().showMainWindow();
        m_globalSearch->setQuery(QString());
        m_sidebarNavigation->setSearching(true);
    };
    handlers.quit = [] { QCoreApplication::quit(); };
    Navigator *nav = m_navigator;
    ChatViewModel *chat = m_chat;
    handlers.newConversation = [nav, chat] {
        chat->newConversation();
        nav->setChatPresented(true);
    };
    handlers.toggleChat = [nav] { nav->toggleChat(); };
    handlers.chatPresented = [nav] { return nav->chatPresented(); };
    handlers.exportChatLog = [this] { exportChatLog(); };
    // The tab entries on Ctrl+1 to Ctrl+4 and the card entries without keys; the tools and the
    // settings have menus of their own.
    SidebarModel *sidebar = m_sidebar;
    SidebarNavigation *navigation = m_sidebarNavigation;
    handlers.goItems = [sidebar] {
        QVariantList items;
        // Goes through the offered items and drops names that are not sidebar items as well as
        // those after goals in the enum. The shortcut comes from the position in the enum, not in
        // this list: position 0 gets Ctrl+1, position 3 gets Ctrl+4 and position 4 none. So
        // leaving out one item does not shift the keys of the others.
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
    handlers.openItem = [navigation](const QString &raw) { navigation->openItem(raw); };
    // The menu reads its state and entries through the handlers, so these signals make it ask
    // again when the chat column opens or closes or when other items are offered.
    connect(nav, &Navigator::chatPresentedChanged, m_commands, &AppCommands::notifyChanged);
    connect(sidebar, &SidebarModel::offeredChanged, m_commands, &AppCommands::notifyChanged);
    m_commands->setHandlers(handlers);
}

// The tray entry, once the window has drawn and where the desktop has a tray: the dashboard's
// rows in its menu, read afresh each time the menu opens.
void AppScreens::showTray()
{
    // A second call finds the icon and returns. Without a system tray nothing is made, so a later
    // call can still succeed, and trayGeometry and closeWindows test m_tray for null.
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayMenu = std::make_unique<QMenu>();
    connect(m_trayMenu.get(), &QMenu::aboutToShow, this, &AppScreens::fillTrayMenu);
    fillTrayMenu();
    m_tray = new QSystemTrayIcon(sparklesIcon(), this);
    m_tray->setToolTip(tr("岚朵"));
    // The icon does not take ownership of the menu; m_trayMenu keeps it alive for as long as the
    // icon may show it.
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a plain click; a request for the context menu comes with another reason and
        // is served by the menu set above.
        if (reason == QSystemTrayIcon::Trigger)
            m_trayPanel->toggle();
    });
    m_tray->show();
}

void AppScreens::handlePendingRequest()
{
    // The router is emptied as it hands the request over, so one request is asked once even if the
    // signal comes again.
    const auto pending = m_container.router().takePending();
    if (!pending)
        return;
    const bool voice = pending->kind == AppRouter::Pending::Kind::Voice;
    // A voice request goes without text, whatever its text field holds, and with the voice flag
    // set. A prompt goes with its text and the flag false.
    m_chat->ask(std::nullopt, voice ? std::nullopt : std::optional<QString>(pending->text), voice);
    m_navigator->setChatPresented(true);
}

int AppScreens::inboxCount() const
{
    // Counts inbox items that are neither dismissed nor read, plus messages whose tool status is
    // pending: three and two give five. The sum is made in 64 bits and limited to the range of int
    // before the cast, as a larger value would not survive it.
    auto &context = m_container.store().context();
    const qint64 unread = context.count<InboxItem>(InboxItem::q(InboxItem::f_dismissed) == false
                                                   && InboxItem::q(InboxItem::f_read) == false);
    const qint64 pending = context.count<MessageRecord>(MessageRecord::q(MessageRecord::f_toolStatus)
                                                        == QStringLiteral("pending"));
    return int(std::clamp<qint64>(unread + pending, 0, std::numeric_limits<int>::max()));
}

void AppScreens::exportChatLog()
{
    const QString folder = HangLog::folder();
    // Runs before the folder is opened, so that the log is in place when the user sees it.
    HangLog::ensureFile(folder);
    // The folder, not the file: the user attaches the log from there, and a text editor
    // would only show it.
    if (openUrl)
        openUrl(QUrl::fromLocalFile(folder));
}
