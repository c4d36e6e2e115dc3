import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.Shell
import Ondrava.ModelScreens
import Ondrava.Plans
import Ondrava.Filing
import Ondrava.RecordScreens
import Ondrava.Vault
import Ondrava.Launcher
import Ondrava.Sync
import Ondrava.Account
import Ondrava.Family
import Ondrava.ComputerUse
import Ondrava.Utilities
import Ondrava.Settings
import Ondrava.Connectors
import Ondrava.Backup
import Ondrava.AppShell

ApplicationWindow {
    id: main
    objectName: "main"

    required property OndravaApplication app
    required property AppCommands commands
    required property UpdateAlert updateAlert
    required property Appearance appearance
    required property ChatViewModel chat
    required property ModelServices modelServices
    // The desktop rows of the settings home; absent where the window is loaded without them.
    property SettingsModel desktopSettings: null
    // The computer-use agent's settings row and plan card labels.
    property ComputerUseSettings computerUse: null
    property AssistSettingsModel assistSettings: null
    property DownloadsWatcher downloadsWatcher: null
    property PermissionsMonitor permissionsMonitor: null
    property UserPreferences preferences: null
    property ServiceSettings serviceSettings: null
    // The desk tools' models; a tool without one has no screen in this window.
    property CalculatorModel calculatorModel: null
    // The services of the repayment plan pages; absent where the window is loaded without them.
    property PlanScreenServices planServices: null
    property MarkdownModel markdownModel: null
    // The month calendar's services; absent where the window is loaded without them.
    property CalendarServices calendarServices: null
    property ClipboardStore clipboardStore: null
    property FormatterModel formatterModel: null
    // Makes the connectors and data-sources pages' view models; absent where the window is loaded without it.
    property ConnectorScreens connectorScreens: null
    // The global search of the 搜索… palette; without it the palette stays disabled.
    property GlobalSearchModel globalSearch: null
    required property Navigator navigator
    required property SidebarNavigation sidebarNavigation
    required property SidebarModel sidebarModel
    required property RootLayout rootLayout
    required property HomeScreenModel homeModel
    required property GoalsScreenModel goalsModel
    required property ExploreScreenModel exploreModel
    required property InboxScreenModel inboxModel
    required property MeScreenModel meModel
    // The vault screens' view models; without them the vault entries stay hidden.
    property VaultScreens vaultScreens: null
    // Makes the view model of each record screen; absent where the window is loaded without it.
    property RecordScreens recordScreens: null
    // The cloud account; without it there is no account page.
    property CloudAccount cloudAccount: null
    // Filing's drop target and sheets; absent where the window is loaded without it.
    property FilingSheets filing: null
    // The data screen's flows; absent where the window is loaded without them.
    property DataScreenModel dataScreen: null
    // Makes the settings pages' view models; absent where the window is loaded without it.
    property SettingsScreens settingsScreens: null
    // The sync screens' services: the sheets of opened pairing and device links.
    property SyncScreens syncScreens: null
    // The family home, joined, create and member screens and the person's family menu.
    property FamilyHomeScreens familyHomeScreens: null
    // The family invitation, join and claim screens' services; absent where the window is loaded without them.
    property FamilyScreens familyScreens: null
    // What waits for the first frame (`firstFrameDrawn`, set by the application): the link
    // prompt of another device, the drop target and the sheets of opened sync links.
    property bool firstFrameDrawn: false

    title: qsTr("岚朵")
    width: 1280
    height: 820
    minimumWidth: 760
    minimumHeight: 620
    visible: false
    color: Theme.canvas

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

    // The screens, columns and sheets, each read from its own file when first shown.
    MainScreens {
        id: screens
        main: main
    }

    // Root screens of the sidebar entries by raw value, and route screens by route name.
    readonly property var rootScreens: screens.rootScreens
    readonly property var routeScreens: screens.routeScreens

    // The window maps with its chrome (colour, menu bar, actions) and its content is made when
    // it is first exposed, just before that frame is drawn: the application sets `contentWanted`
    // then, so the map does not wait for the home screen and the first frame already shows it.
    property bool contentWanted: false
    readonly property bool contentReady: content.status === Loader.Ready

    Loader {
        id: content
        objectName: "main-content"
        anchors.fill: parent
        active: main.contentWanted
        sourceComponent: RootView {
            objectName: "root-view"
            navigator: main.navigator
            sidebarNavigation: main.sidebarNavigation
            sidebarModel: main.sidebarModel
            layout: main.rootLayout
            homeModel: main.homeModel
            goalsModel: main.goalsModel
            searchPalette: main.globalSearch ? screens.searchPaletteView : null
            welcome: main.settingsScreens ? screens.welcomeView : null
            onboarded: main.preferences ? main.preferences.onboarded : true
            rootScreens: main.rootScreens
            routeScreens: main.routeScreens
            chatColumn: screens.chatColumnView
        }
    }

    // One list of the screens this window has: every entry that leads to a route consults it.
    Binding {
        target: main.meModel
        property: "availableRoutes"
        value: Object.keys(main.routeScreens)
    }
    Binding {
        target: main.navigator
        property: "availableRoutes"
        value: Object.keys(main.routeScreens)
    }

    // The update offer: made when the first one comes, then kept.
    OnDemandLoader {
        anchors.fill: parent
        wanted: main.updateAlert.showing
        address: Qt.resolvedUrl("UpdateOffer.qml")
        initialProperties: ({"updateAlert": main.updateAlert})
    }

    // What waits for the first frame: the link prompt of another device and the drop target
    // with its filing sheets. Loaded by address, so that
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
    OnDemandLoader {
        wanted: main.sidebarNavigation.invitingFamily && main.familyScreens !== null
        address: Qt.resolvedUrl("FamilyInvitePopup.qml")
        initialProperties: ({"familyScreens": main.familyScreens, "sidebarNavigation": main.sidebarNavigation})
    }

    // Opened device links ask here, 480 wide over the window; made for the first link opened,
    // once the window has drawn, then kept.
    OnDemandLoader {
        anchors.fill: parent
        wanted: main.firstFrameDrawn && main.syncScreens !== null
                && main.syncScreens.linkingId !== ""
        address: "qrc:/Ondrava/Sync/SyncSheets.qml"
        initialProperties: ({"services": main.syncScreens})
    }

    Connections {
        target: main.app
        // 设置… and the tray's 设置 open the settings home in the detail column.
        function onSettingsRequested() {
            main.show()
            main.requestActivate()
            main.sidebarNavigation.openItem("settings")
        }
        function onProviderRequested(id) { main.navigator.goTo("modelProvider", 0, id) }
        function onSettingsBackRequested() { main.sidebarNavigation.goBack() }
    }
}
