import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Connectors
import Ondrava.Shell
import Ondrava.Vault
import Ondrava.Sync
import Ondrava.Settings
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
    readonly property var recordRoots: {
        const lazy = deferredScreens
        return recordScreens
            ? ({"vault": lazy.vaultScreen, "people": lazy.peopleScreen, "reminders": lazy.remindersScreen,
                "finance": lazy.financeScreen, "mood": lazy.moodScreen, "health": lazy.healthScreen,
                "diet": lazy.dietScreen, "notes": lazy.notesScreen})
            : ({})
    }
    // The screens, columns and cards beyond the first frame (MainScreens.qml): made in the
    // background once the window has drawn (`firstFrameDrawn`, set by the application), and at
    // once when one is asked for before that. Until then every map holds its names without
    // screens, so the window knows which routes it offers from the start.
    property bool firstFrameDrawn: false
    readonly property bool screensWanted: macNavigation.selection !== "home" || macNavigation.currentPath.length > 0
                                          || macNavigation.searching || navigator.chatPresented
    readonly property var deferredScreens: deferredLoader.item ?? ({})
    // Once made they stay.
    property bool screensMade: false
    readonly property bool screensNeeded: firstFrameDrawn || screensWanted
    onScreensNeededChanged: if (screensNeeded) screensMade = true

    title: qsTr("岚朵")
    width: 1280
    height: 820
    minimumWidth: 760
    minimumHeight: 620
    visible: false
    color: appearance.dark ? "#111211" : "#FAFAF7"

    // The menus' items are made when a menu first opens; the actions, and so their shortcuts,
    // exist from the start.
    menuBar: MenuBar {
        LazyMenu {
            title: qsTr("文件")
            entries: [newConversationAction, settingsAction, null, quitAction]
        }
        LazyMenu {
            title: qsTr("显示")
            entries: [toggleChatAction]
        }
        LazyMenu {
            id: goMenu
            objectName: "menu-go"
            title: qsTr("前往")
            entries: [searchAction, null]
            // One item per sidebar entry the window offers.
            Instantiator {
                active: goMenu.made
                model: main.commands.goItems
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    onTriggered: main.commands.openItem(modelData.raw)
                }
                onObjectAdded: (index, object) => goMenu.insertItem(2 + index, object)
                onObjectRemoved: (index, object) => goMenu.removeItem(object)
            }
            // The global hotkeys' features by group, each group after a divider; rebuilt when
            // a combination changes.
            Instantiator {
                active: goMenu.made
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
                        object.separator = goMenu.separatorComponent.createObject(goMenu.contentItem)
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
        }
        LazyMenu {
            title: qsTr("帮助")
            entries: [exportChatLogAction]
        }
    }

    component LazyMenu: Menu {
        id: lazyMenu
        // Actions, null for a divider, made into items before anything else the menu holds.
        property var entries: []
        property bool made: false
        readonly property Component itemComponent: Component { MenuItem {} }
        readonly property Component separatorComponent: Component { MenuSeparator {} }
        onAboutToShow: {
            if (made)
                return
            for (const entry of entries)
                addItem(entry ? itemComponent.createObject(contentItem, {"action": entry}) : separatorComponent.createObject(contentItem))
            made = true
        }
    }

    Action {
        id: newConversationAction
        objectName: "command-new-conversation"
        text: qsTr("新对话")
        shortcut: "Ctrl+N"
        enabled: main.commands.canNewConversation
        onTriggered: main.commands.newConversation()
    }
    Action {
        id: settingsAction
        objectName: "command-settings"
        text: qsTr("设置…")
        shortcut: "Ctrl+,"
        enabled: main.commands.canOpenSettings
        onTriggered: main.commands.openSettings()
    }
    Action {
        id: quitAction
        objectName: "command-quit"
        text: qsTr("退出岚朵")
        shortcut: "Ctrl+Q"
        onTriggered: main.commands.quit()
    }
    Action {
        id: toggleChatAction
        objectName: "command-toggle-chat"
        text: main.commands.toggleChatTitle
        shortcut: "Ctrl+0"
        enabled: main.commands.canToggleChat
        onTriggered: main.commands.toggleChat()
    }
    Action {
        id: searchAction
        objectName: "command-search"
        text: qsTr("搜索…")
        shortcut: "Ctrl+K"
        enabled: main.commands.canSearch
        onTriggered: main.commands.search()
    }
    Action {
        id: exportChatLogAction
        objectName: "command-export-chat-log"
        text: qsTr("导出对话诊断日志…")
        enabled: main.commands.canExportChatLog
        onTriggered: main.commands.exportChatLog()
    }
    // The go menu's entries keep their shortcuts (Ctrl+1…) before the menu is made.
    Instantiator {
        model: main.commands.goItems
        delegate: Action {
            required property var modelData
            objectName: "command-go-" + modelData.raw
            text: modelData.title
            shortcut: modelData.shortcut
            onTriggered: main.commands.openItem(modelData.raw)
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

        Loader {
            id: deferredLoader
            active: main.screensMade || main.screensNeeded
            // A screen asked for while the background load runs finishes it at once.
            asynchronous: !main.screensWanted
            source: "MainScreens.qml"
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
            searchPalette: main.globalSearch ? main.deferredScreens.searchPaletteView ?? null : null
            welcome: main.settingsScreens ? welcomeView : null
            onboarded: main.appSettings ? main.appSettings.onboarded : true
            // Root screens of the sidebar entries by raw value, and route screens by route name.
            rootScreens: {
                const lazy = main.deferredScreens
                const screens = {"inbox": lazy.inboxScreen, "explore": lazy.exploreScreen, "me": lazy.meScreen}
                if (main.markdownModel)
                    screens["markdown"] = lazy.markdownScreen
                if (main.calculatorModel)
                    screens["calculator"] = lazy.calculatorScreen
                if (main.clipboardStore)
                    screens["clipboard"] = lazy.clipboardScreen
                if (main.formatterModel)
                    screens["formatter"] = lazy.formatterScreen
                if (main.planServices)
                    screens["repayments"] = lazy.repaymentsScreen
                if (main.calendarServices)
                    screens["calendar"] = lazy.calendarScreen
                if (main.vaultScreens)
                    screens["assets"] = lazy.assetsRoot
                if (main.settingsScreens)
                    screens["settings"] = lazy.settingsRoot
                return Object.assign(screens, main.recordRoots)
            }
            routeScreens: {
                const lazy = main.deferredScreens
                const screens = {"model": lazy.modelRoute, "modelProvider": lazy.providerRoute}
                if (main.planServices) {
                    screens["repayments"] = lazy.repaymentsRoute
                    screens["plan"] = lazy.planRoute
                    screens["planNew"] = lazy.planEditorRoute
                    screens["planEdit"] = lazy.planEditorRoute
                }
                if (main.vaultScreens) {
                    screens["assets"] = lazy.assetsRoute
                    screens["assetDetail"] = lazy.assetDetailRoute
                    screens["assetEdit"] = lazy.assetEditRoute
                    screens["assetSecurity"] = lazy.assetSecurityRoute
                    screens["assetGraph"] = lazy.assetGraphRoute
                    screens["assetSettings"] = lazy.assetSettingsRoute
                }
                if (main.recordScreens) {
                    screens["note"] = lazy.noteRoute
                    screens["goal"] = lazy.goalRoute
                    screens["person"] = lazy.personRoute
                    screens["familyNewPerson"] = lazy.familyNewPersonRoute
                    screens["doc"] = lazy.documentRoute
                    screens["docFor"] = lazy.documentForRoute
                }
                if (main.familyHomeScreens) {
                    screens["family"] = lazy.familyRoute
                    screens["familyCreate"] = lazy.familyCreateRoute
                    screens["familyMember"] = lazy.familyMemberRoute
                }
                if (main.dataScreen)
                    screens["data"] = lazy.dataRoute
                if (main.cloudAccount)
                    screens["account"] = lazy.accountRoute
                if (main.familyScreens) {
                    screens["familyJoin"] = lazy.familyJoinRoute
                    screens["familyClaim"] = lazy.familyClaimRoute
                }
                if (main.connectorScreens) {
                    screens["connectors"] = lazy.connectorsRoute
                    screens["dataSources"] = lazy.dataSourcesRoute
                }
                if (main.settingsScreens) {
                    screens["settings"] = lazy.settingsRoute
                    screens["memories"] = lazy.memoriesRoute
                    screens["persona"] = lazy.personaRoute
                    screens["permissions"] = lazy.permissionsRoute
                    screens["audit"] = lazy.auditRoute
                    screens["push"] = lazy.pushRoute
                    screens["profile"] = lazy.profileRoute
                }
                return Object.assign(screens, main.recordRoots)
            }
            chatColumn: main.deferredScreens.chatColumnView ?? null
        }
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

    // The update offer: made when the first one comes, then kept.
    Loader {
        id: updateOffer
        property bool made: main.updateAlert.showing
        anchors.fill: parent
        active: made
        Connections {
            target: main.updateAlert
            function onChanged() {
                if (main.updateAlert.showing)
                    updateOffer.made = true
            }
        }
        Component.onCompleted: setSource(Qt.resolvedUrl("UpdateOffer.qml"), {"updateAlert": main.updateAlert})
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
            // Where a registration settles how this device syncs. Loaded by address when the
            // sheet opens: the account page's types are not needed for the first frame.
            Component {
                id: welcomeAccount
                Loader {
                    id: accountPage
                    Component.onCompleted: setSource("qrc:/Ondrava/Account/AccountContent.qml",
                                                     {"account": main.cloudAccount})
                    Connections {
                        target: accountPage.item
                        function onDone() { welcome.model.afterAccountSheet() }
                    }
                }
            }
        }
    }
    // What waits for the first frame: the link prompt of another device, the drop target
    // with its filing sheets, the sync sheets of opened links. Loaded by address, so that
    // none of their types is loaded before the window shows; made at once then, so that a
    // link opened meanwhile finds its sheet complete.
    Loader {
        id: linkPrompt
        anchors.fill: parent
        active: main.firstFrameDrawn && main.cloudAccount !== null
        Component.onCompleted: setSource("qrc:/Ondrava/Account/CloudLinkPrompt.qml", {"account": main.cloudAccount})
        Binding {
            target: linkPrompt.item
            property: "active"
            value: main.active
            when: linkPrompt.item !== null
        }
    }

    // Files dropped anywhere on the window are filed.
    Loader {
        anchors.fill: parent
        z: 100
        active: main.firstFrameDrawn
        Component.onCompleted: setSource("qrc:/Ondrava/Filing/FilingDropTarget.qml", {"filing": main.filing})
    }

    // The family invitation: a 520 × 600 sheet while the navigation's flag is up; made the
    // first time it is asked for, then kept.
    Loader {
        id: familyInvite
        property bool made: false
        active: made && main.familyScreens !== null
        Connections {
            target: main.macNavigation
            function onInvitingFamilyChanged() {
                if (main.macNavigation.invitingFamily)
                    familyInvite.made = true
            }
        }
        Component.onCompleted: {
            made = main.macNavigation.invitingFamily
            setSource(Qt.resolvedUrl("FamilyInvitePopup.qml"),
                      {"familyScreens": main.familyScreens, "macNavigation": main.macNavigation})
        }
    }

    // Opened pairing and device links ask here, 480 wide over the window.
    Loader {
        anchors.fill: parent
        active: main.firstFrameDrawn && main.syncScreens !== null
        Component.onCompleted: setSource("qrc:/Ondrava/Sync/SyncSheets.qml", {"services": main.syncScreens})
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
