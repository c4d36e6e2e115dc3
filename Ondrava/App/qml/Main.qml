import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.Connectors
import Ondrava.ModelScreens
import Ondrava.Plans
import Ondrava.Shell
import Ondrava.Utilities
import Ondrava.Vault
import Ondrava.RecordScreens
import Ondrava.Filing
import Ondrava.Launcher
import Ondrava.ComputerUse
import Ondrava.Sync
import Ondrava.Settings
import Ondrava.Backup
import Ondrava.Account
import Ondrava.Family

ApplicationWindow {
    id: main
    objectName: "main"

    required property QtObject app
    required property QtObject commands
    required property QtObject updateAlert
    required property QtObject appearance
    required property QtObject chat
    required property QtObject modelServices
    // The desktop rows of the settings home; absent where the window is loaded without them.
    property QtObject macSettings: null
    // The computer-use agent's settings row and plan card labels (ComputerUseSettings).
    property QtObject computerUse: null
    property QtObject assistSettings: null
    property QtObject downloadsWatcher: null
    property QtObject permissionsMonitor: null
    property QtObject appSettings: null
    // The desk tools' models; a tool without one has no screen in this window.
    property QtObject calculatorModel: null
    // The services of the repayment plan pages; absent where the window is loaded without them.
    property QtObject planServices: null
    property QtObject markdownModel: null
    // The month calendar's services; absent where the window is loaded without them.
    property CalendarServices calendarServices: null
    property QtObject clipboardStore: null
    property QtObject formatterModel: null
    // Makes the connectors and data-sources pages' view models; absent where the window is loaded without it.
    property QtObject connectorScreens: null
    // The global search of the 搜索… palette; without it the palette stays disabled.
    property QtObject globalSearch: null
    required property QtObject navigator
    required property QtObject macNavigation
    required property QtObject sidebarModel
    required property QtObject rootLayout
    required property QtObject homeModel
    required property QtObject goalsModel
    required property QtObject exploreModel
    required property QtObject inboxModel
    required property QtObject meModel
    // The vault screens' view models; without them the vault entries stay hidden.
    property VaultScreens vaultScreens: null
    // Makes the view model of each record screen; absent where the window is loaded without it.
    property QtObject recordScreens: null
    // The cloud account; without it there is no account page.
    property QtObject cloudAccount: null
    // Filing's drop target and sheets; absent where the window is loaded without it.
    property QtObject filing: null
    // The data screen's flows; absent where the window is loaded without them.
    property QtObject dataScreen: null
    // Makes the settings pages' view models; absent where the window is loaded without it.
    property SettingsScreens settingsScreens: null
    // The sync screens' services: the sheets of opened pairing and device links.
    property SyncScreens syncScreens: null
    // The family home, joined, create and member screens and the person's family menu.
    property FamilyHomeScreens familyHomeScreens: null
    // The family invitation, join and claim screens' services; absent where the window is loaded without them.
    property FamilyScreens familyScreens: null
    // The record screens that are sidebar entries and routes of the same name.
    readonly property var recordRoots: recordScreens
        ? ({"vault": vaultScreen, "people": peopleScreen, "reminders": remindersScreen, "finance": financeScreen,
            "mood": moodScreen, "health": healthScreen, "diet": dietScreen, "notes": notesScreen})
        : ({})

    title: qsTr("岚朵")
    width: 1280
    height: 820
    minimumWidth: 760
    minimumHeight: 620
    visible: false
    color: appearance.dark ? "#111211" : "#FAFAF7"

    menuBar: MenuBar {
        Menu {
            title: qsTr("文件")
            Action {
                objectName: "command-new-conversation"
                text: qsTr("新对话")
                shortcut: "Ctrl+N"
                enabled: main.commands.canNewConversation
                onTriggered: main.commands.newConversation()
            }
            Action {
                objectName: "command-settings"
                text: qsTr("设置…")
                shortcut: "Ctrl+,"
                enabled: main.commands.canOpenSettings
                onTriggered: main.commands.openSettings()
            }
            MenuSeparator {}
            Action {
                objectName: "command-quit"
                text: qsTr("退出岚朵")
                shortcut: "Ctrl+Q"
                onTriggered: main.commands.quit()
            }
        }
        Menu {
            title: qsTr("显示")
            Action {
                objectName: "command-toggle-chat"
                text: main.commands.toggleChatTitle
                shortcut: "Ctrl+0"
                enabled: main.commands.canToggleChat
                onTriggered: main.commands.toggleChat()
            }
        }
        Menu {
            id: goMenu
            objectName: "menu-go"
            title: qsTr("前往")
            Action {
                objectName: "command-search"
                text: qsTr("搜索…")
                shortcut: "Ctrl+K"
                enabled: main.commands.canSearch
                onTriggered: main.commands.search()
            }
            MenuSeparator {}
            // One item per sidebar entry the window offers.
            Instantiator {
                model: main.commands.goItems
                delegate: Action {
                    required property var modelData
                    objectName: "command-go-" + modelData.raw
                    text: modelData.title
                    shortcut: modelData.shortcut
                    onTriggered: main.commands.openItem(modelData.raw)
                }
                onObjectAdded: (index, object) => goMenu.insertAction(2 + index, object)
                onObjectRemoved: (index, object) => goMenu.removeAction(object)
            }
            // The global hotkeys' features by group, each group after a divider; rebuilt when
            // a combination changes.
            Instantiator {
                model: main.commands.hotkeyItems
                delegate: MenuItem {
                    required property var modelData
                    property var separator: null
                    objectName: "command-hotkey-" + modelData.id
                    text: modelData.title
                    onTriggered: main.commands.runHotkey(modelData.id)
                }
                onObjectAdded: (index, object) => {
                    if (object.modelData.groupStart) {
                        object.separator = goSeparator.createObject(goMenu.contentItem)
                        goMenu.addItem(object.separator)
                    }
                    goMenu.addItem(object)
                }
                onObjectRemoved: (index, object) => {
                    if (object.separator)
                        goMenu.removeItem(object.separator)
                    goMenu.removeItem(object)
                }
            }
            Component { id: goSeparator; MenuSeparator {} }
        }
        Menu {
            title: qsTr("帮助")
            Action {
                objectName: "command-export-chat-log"
                text: qsTr("导出对话诊断日志…")
                enabled: main.commands.canExportChatLog
                onTriggered: main.commands.exportChatLog()
            }
        }
    }

    Binding {
        target: Theme
        property: "dark"
        value: main.appearance.dark
    }

    Item {
        id: content
        objectName: "main-content"
        anchors.fill: parent

        Component {
            id: searchPaletteView
            GlobalSearchView {
                implicitWidth: 600
                implicitHeight: 460
                model: main.globalSearch
                onCloseRequested: main.macNavigation.searching = false
            }
        }

        RootView {
            id: rootView
            objectName: "root-view"
            anchors.fill: parent
            navigator: main.navigator
            macNavigation: main.macNavigation
            sidebarModel: main.sidebarModel
            layout: main.rootLayout
            homeModel: main.homeModel
            goalsModel: main.goalsModel
            searchPalette: main.globalSearch ? searchPaletteView : null
            welcome: main.settingsScreens ? welcomeView : null
            onboarded: main.appSettings ? main.appSettings.onboarded : true
            // Root screens of the sidebar entries by raw value, and route screens by route name.
            rootScreens: {
                const screens = {"inbox": inboxScreen, "explore": exploreScreen, "me": meScreen}
                if (main.markdownModel)
                    screens["markdown"] = markdownScreen
                if (main.calculatorModel)
                    screens["calculator"] = calculatorScreen
                if (main.clipboardStore)
                    screens["clipboard"] = clipboardScreen
                if (main.formatterModel)
                    screens["formatter"] = formatterScreen
                if (main.planServices)
                    screens["repayments"] = repaymentsScreen
                if (main.calendarServices)
                    screens["calendar"] = calendarScreen
                if (main.vaultScreens)
                    screens["assets"] = assetsRoot
                if (main.settingsScreens)
                    screens["settings"] = settingsRoot
                return Object.assign(screens, main.recordRoots)
            }
            routeScreens: {
                const screens = {"model": modelRoute, "modelProvider": providerRoute}
                if (main.planServices) {
                    screens["repayments"] = repaymentsRoute
                    screens["plan"] = planRoute
                    screens["planNew"] = planEditorRoute
                    screens["planEdit"] = planEditorRoute
                }
                if (main.vaultScreens) {
                    screens["assets"] = assetsRoute
                    screens["assetDetail"] = assetDetailRoute
                    screens["assetEdit"] = assetEditRoute
                    screens["assetSecurity"] = assetSecurityRoute
                    screens["assetGraph"] = assetGraphRoute
                    screens["assetSettings"] = assetSettingsRoute
                }
                if (main.recordScreens) {
                    screens["note"] = noteRoute
                    screens["goal"] = goalRoute
                    screens["person"] = personRoute
                    screens["familyNewPerson"] = familyNewPersonRoute
                    screens["doc"] = documentRoute
                    screens["docFor"] = documentForRoute
                }
                if (main.familyHomeScreens) {
                    screens["family"] = familyRoute
                    screens["familyCreate"] = familyCreateRoute
                    screens["familyMember"] = familyMemberRoute
                }
                if (main.dataScreen)
                    screens["data"] = dataRoute
                if (main.cloudAccount)
                    screens["account"] = accountRoute
                if (main.familyScreens) {
                    screens["familyJoin"] = familyJoinRoute
                    screens["familyClaim"] = familyClaimRoute
                }
                if (main.connectorScreens) {
                    screens["connectors"] = connectorsRoute
                    screens["dataSources"] = dataSourcesRoute
                }
                if (main.settingsScreens) {
                    screens["settings"] = settingsRoute
                    screens["memories"] = memoriesRoute
                    screens["persona"] = personaRoute
                    screens["permissions"] = permissionsRoute
                    screens["audit"] = auditRoute
                    screens["push"] = pushRoute
                    screens["profile"] = profileRoute
                }
                return Object.assign(screens, main.recordRoots)
            }
            chatColumn: Component {
                ChatColumn {
                    vm: main.chat
                    cardSections: main.vaultScreens ? {"account": accountSection} : ({})
                    toolCards: main.computerUse ? {"propose_plan": planCard} : ({})
                    onCloseRequested: main.navigator.chatPresented = false
                    // Routes from the chat open in the detail column; the id is a record number or a text.
                    onOpenRoute: (route, id) => main.navigator.goTo(route, typeof id === "number" ? id : 0,
                                                                  typeof id === "string" ? id : "")
                }
            }
        }
    }

    // The tab screens; the me tab offers only the routes this window has screens for.
    Component {
        id: inboxScreen
        InboxScreen { model: main.inboxModel }
    }
    Component {
        id: exploreScreen
        ExploreScreen { model: main.exploreModel }
    }
    Component {
        id: meScreen
        MeScreen { model: main.meModel; noticeCard: syncNoticeCard }
    }
    Component {
        id: syncNoticeCard
        SyncNoticeCard {}
    }
    Component {
        id: dataRoute
        DataScreen { model: main.dataScreen }
    }
    Component {
        id: calculatorScreen
        CalculatorView { model: main.calculatorModel }
    }
    Component {
        id: repaymentsScreen
        RepaymentsScreen { services: main.planServices; isColumnRoot: true }
    }
    Component {
        id: repaymentsRoute
        RepaymentsScreen { services: main.planServices }
    }
    Component {
        id: planRoute
        PlanDetailScreen { services: main.planServices }
    }
    Component {
        id: planEditorRoute
        PlanEditorScreen { services: main.planServices }
    }
    Component {
        id: calendarScreen
        CalendarToolView { services: main.calendarServices }
    }
    Component {
        id: markdownScreen
        MarkdownToolView { model: main.markdownModel }
    }
    Component {
        id: clipboardScreen
        ClipboardView { store: main.clipboardStore }
    }
    Component {
        id: formatterScreen
        FormatterView { model: main.formatterModel }
    }
    // The record screens; each page gets a view model of its own.
    Component {
        id: vaultScreen
        VaultScreen { model: main.recordScreens.vault() }
    }
    Component {
        id: financeScreen
        FinanceScreen { model: main.recordScreens.finance() }
    }
    Component {
        id: moodScreen
        MoodScreen { model: main.recordScreens.mood() }
    }
    Component {
        id: remindersScreen
        RemindersScreen { model: main.recordScreens.reminders() }
    }
    Component {
        id: healthScreen
        HealthScreen { model: main.recordScreens.health() }
    }
    Component {
        id: peopleScreen
        PeopleScreen { model: main.recordScreens.people() }
    }
    Component {
        id: dietScreen
        DietScreen { model: main.recordScreens.diet() }
    }
    Component {
        id: notesScreen
        NotesScreen { model: main.recordScreens.notes() }
    }
    Component {
        id: goalRoute
        GoalScreen { screens: main.recordScreens }
    }
    Component {
        id: noteRoute
        NoteEditScreen {
            property var route: null
            model: main.recordScreens.note(route ? route.number : 0)
        }
    }
    Component {
        id: personRoute
        PersonScreen {
            id: personScreen
            property var route: null
            model: main.recordScreens.person(route ? route.number : 0, false)
            familyMenu: main.familyHomeScreens && route && route.number ? personFamilyMenu : null
            Component {
                id: personFamilyMenu
                PersonFamilyMenu {
                    services: main.familyHomeScreens
                    personId: personScreen.route ? personScreen.route.number : 0
                }
            }
        }
    }
    // Family sharing: the home, creating (behind the sign-in gate) and a member without a record.
    Component {
        id: familyRoute
        FamilyHomeScreen { services: main.familyHomeScreens }
    }
    Component {
        id: familyCreateRoute
        FamilySignInGate {
            id: createGate
            services: main.familyHomeScreens
            content: Component { CreateFamilyScreen { services: createGate.services } }
        }
    }
    Component {
        id: familyMemberRoute
        FamilyMemberScreen {
            property var route: null
            services: main.familyHomeScreens
            uid: route ? route.text : ""
        }
    }
    Component {
        id: familyNewPersonRoute
        PersonScreen { model: main.recordScreens.person(0, true) }
    }
    Component {
        id: documentRoute
        DocumentScreen {
            property var route: null
            model: main.recordScreens.document(route ? route.number : 0, 0)
        }
    }
    Component {
        id: documentForRoute
        DocumentScreen {
            property var route: null
            model: main.recordScreens.document(0, route ? route.number : 0)
        }
    }
    Component {
        id: connectorsRoute
        ConnectorsScreen { model: main.connectorScreens.connectorsScreen() }
    }
    Component {
        id: dataSourcesRoute
        DataSourcesScreen { model: main.connectorScreens.dataSourcesScreen() }
    }
    // One list of the screens this window has: every entry that leads to a route consults it.
    Binding {
        target: main.meModel
        property: "availableRoutes"
        value: Object.keys(rootView.routeScreens)
    }
    Binding {
        target: main.navigator
        property: "availableRoutes"
        value: Object.keys(rootView.routeScreens)
    }

    Dialog {
        id: updateDialog
        objectName: "update-alert"
        anchors.centerIn: parent
        modal: true
        visible: main.updateAlert.showing
        title: main.updateAlert.message
        closePolicy: Popup.CloseOnEscape

        Label {
            text: main.updateAlert.detail
        }

        footer: DialogButtonBox {
            Button {
                objectName: "update-download"
                text: qsTr("去下载")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "update-later"
                text: qsTr("以后再说")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: main.updateAlert.download()
        onRejected: main.updateAlert.later()
    }

    // The computer-use agent: the plan card of a pending plan and the settings row.
    Component {
        id: planCard
        CUPlanCard { labels: main.computerUse ? main.computerUse.fillLabels() : ({}) }
    }
    Component {
        id: computerUseRows
        ComputerUseSettingsRows { model: main.computerUse }
    }

    // The settings pages and the welcome flow of the first launch.
    Component {
        id: welcomeView
        WelcomeScreen {
            id: welcome
            model: main.settingsScreens.welcome()
            signInForm: main.cloudAccount ? welcomeSignIn : null
            accountSheet: main.cloudAccount ? welcomeAccount : null
            Component {
                id: welcomeSignIn
                AccountSignedOut { account: main.cloudAccount; showIntro: false }
            }
            // Where a registration settles how this device syncs.
            Component {
                id: welcomeAccount
                AccountContent {
                    account: main.cloudAccount
                    onDone: welcome.model.afterAccountSheet()
                }
            }
        }
    }
    Component {
        id: settingsRoot
        SettingsHomeScreen {
            model: main.settingsScreens.home()
            settings: main.appSettings
            desktop: main.macSettings
            assist: main.assistSettings
            monitor: main.permissionsMonitor
            downloads: main.downloadsWatcher
            extraDesktopRows: main.computerUse ? computerUseRows : null
            syncServices: main.syncScreens
        }
    }
    Component {
        id: settingsRoute
        SettingsHomeScreen {
            isColumnRoot: false
            model: main.settingsScreens.home()
            settings: main.appSettings
            desktop: main.macSettings
            assist: main.assistSettings
            monitor: main.permissionsMonitor
            downloads: main.downloadsWatcher
            extraDesktopRows: main.computerUse ? computerUseRows : null
            syncServices: main.syncScreens
        }
    }
    Component {
        id: memoriesRoute
        MemoriesScreen { model: main.settingsScreens.memories() }
    }
    Component {
        id: personaRoute
        PersonaScreen { model: main.settingsScreens.persona() }
    }
    Component {
        id: permissionsRoute
        PermissionsScreen { model: main.settingsScreens.permissions() }
    }
    Component {
        id: auditRoute
        AuditScreen { model: main.settingsScreens.audit() }
    }
    Component {
        id: profileRoute
        ProfileScreen { model: main.settingsScreens.profile() }
    }
    Component {
        id: pushRoute
        PushScreen { model: main.settingsScreens.push(); settings: main.appSettings }
    }

    // The model services as routes of the main window (the home screen's model setup).
    Component {
        id: modelRoute
        ModelServicesScreen {
            services: main.modelServices
        }
    }
    // The vault.
    Component {
        id: accountSection
        AccountCardSection {
            screens: main.vaultScreens
            onOpen: id => main.navigator.goTo("assetDetail", id, "")
            onEdit: id => main.navigator.goTo("assetEdit", id, "")
        }
    }
    Component {
        id: assetsRoot
        // The library, detail and editor stay behind the records lock, as the documents do.
        VaultGate {
            id: libraryGate
            property real trailingInset: 0
            gate: main.recordScreens ? main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: main.navigator.goBack()
            AssetLibraryScreen {
                anchors.fill: parent
                trailingInset: libraryGate.trailingInset
                screens: main.vaultScreens; navigator: main.navigator; isColumnRoot: true
            }
        }
    }
    Component {
        id: assetsRoute
        VaultGate {
            id: libraryRouteGate
            property var route: null
            property real trailingInset: 0
            gate: main.recordScreens ? main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: main.navigator.goBack()
            AssetLibraryScreen {
                anchors.fill: parent
                trailingInset: libraryRouteGate.trailingInset
                screens: main.vaultScreens; navigator: main.navigator
            }
        }
    }
    Component {
        id: assetDetailRoute
        VaultGate {
            id: detailGate
            property var route: null
            property real trailingInset: 0
            gate: main.recordScreens ? main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: main.navigator.goBack()
            AssetDetailScreen {
                anchors.fill: parent
                trailingInset: detailGate.trailingInset
                screens: main.vaultScreens; navigator: main.navigator
                assetId: detailGate.route ? detailGate.route.number : 0
            }
        }
    }
    Component {
        id: assetEditRoute
        VaultGate {
            id: editorGate
            property var route: null
            property real trailingInset: 0
            gate: main.recordScreens ? main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: main.navigator.goBack()
            AssetEditorScreen {
                anchors.fill: parent
                trailingInset: editorGate.trailingInset
                screens: main.vaultScreens; navigator: main.navigator
                assetId: editorGate.route ? editorGate.route.number : 0
            }
        }
    }
    Component {
        id: assetGraphRoute
        AssetGraphScreen { property var route: null; screens: main.vaultScreens; navigator: main.navigator }
    }
    Component {
        id: assetSecurityRoute
        SecurityCheckScreen { property var route: null; screens: main.vaultScreens; navigator: main.navigator }
    }
    Component {
        id: assetSettingsRoute
        AssetSettingsScreen { property var route: null; screens: main.vaultScreens; navigator: main.navigator }
    }
    Component {
        id: providerRoute
        Loader {
            property var route: null
            readonly property string providerId: route ? route.text : ""
            sourceComponent: providerId === "ondrava_cloud" && main.cloudAccount ? cloudProviderPage : providerPage
            Component {
                id: providerPage
                ProviderScreen {
                    services: main.modelServices
                    providerId: parent ? parent.providerId : ""
                    cloudNote: main.cloudAccount ? cloudNoteComponent : null
                }
            }
        }
    }
    // The cloud account: its page, the cloud service's page and the note of its setup fields.
    Component {
        id: accountRoute
        AccountScreen {
            account: main.cloudAccount
            syncBlock: main.syncScreens ? accountSyncBlock : null
            onDismiss: main.navigator.goBack()
        }
    }
    Component {
        id: accountSyncBlock
        SyncAccountBlock {
            services: main.syncScreens
        }
    }
    Component {
        id: cloudProviderPage
        CloudProviderScreen {
            account: main.cloudAccount
            settings: main.appSettings
            navigator: main.navigator
            onDismiss: main.navigator.goBack()
        }
    }
    Component {
        id: cloudNoteComponent
        CloudProviderNote {
            account: main.cloudAccount
        }
    }
    CloudLinkPrompt {
        account: main.cloudAccount
        active: main.active && main.cloudAccount !== null
    }

    // Files dropped anywhere on the window are filed.
    FilingDropTarget {
        anchors.fill: parent
        z: 100
        filing: main.filing
    }

    // Joining a family needs a signed-in account where the family home's gate is present.
    Component {
        id: familyJoinRoute
        Loader {
            sourceComponent: main.familyHomeScreens ? gatedFamilyJoin : familyJoinScreen
        }
    }
    Component {
        id: gatedFamilyJoin
        FamilySignInGate { services: main.familyHomeScreens; content: familyJoinScreen }
    }
    Component {
        id: familyJoinScreen
        JoinFamilyScreen { services: main.familyScreens; onDismiss: main.navigator.goBack() }
    }
    Component {
        id: familyClaimRoute
        ClaimSelfScreen {
            services: main.familyScreens
            syncServices: main.syncScreens
            onDismiss: main.navigator.goBack()
        }
    }
    // The family invitation: a 520 × 600 sheet while the navigation's flag is up.
    Popup {
        objectName: "family-invite-sheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        dim: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: main.familyScreens !== null && main.macNavigation.invitingFamily
        onClosed: main.macNavigation.invitingFamily = false
        contentItem: Loader {
            active: main.familyScreens !== null && main.macNavigation.invitingFamily
            sourceComponent: MacFamilyInviteSheet {
                services: main.familyScreens
                onDismiss: main.macNavigation.invitingFamily = false
            }
        }
        background: Rectangle { radius: 22; color: Theme.surface; border.color: Theme.line }
    }

    // Opened pairing and device links ask here, 480 wide over the window.
    Loader {
        anchors.fill: parent
        active: main.syncScreens !== null
        sourceComponent: SyncSheets { services: main.syncScreens }
    }

    Connections {
        target: main.app
        // 设置… and the tray's 设置 open the settings home in the detail column.
        function onSettingsRequested() {
            main.show()
            main.requestActivate()
            main.macNavigation.openItem("settings")
        }
        function onProviderRequested(id) { main.navigator.goTo("modelProvider", 0, id) }
        function onSettingsBackRequested() { main.macNavigation.goBack() }
    }
}
