import QtQuick
import QtQuick.Controls
import Ondrava.AppShell
import Ondrava.Kit
import Ondrava.Shell

ApplicationWindow {
    id: main
    objectName: "main"

    // Every view model and service the window shows, made by the application.
    required property AppScreens screens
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

    // The menu bar is made with the content and shown with it, so that neither the map nor the
    // first frame waits for it; the menus' items are made when a menu first opens. The actions,
    // and so their shortcuts, exist from the start.
    onContentWantedChanged: if (contentWanted && !menuBar) menuBar = menuBarComponent.createObject(main)
    Component {
        id: menuBarComponent
        MenuBar {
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
                    model: main.screens.commands.goItems
                    delegate: MenuItem {
                        required property var modelData
                        text: modelData.title
                        onTriggered: main.screens.commands.openItem(modelData.raw)
                    }
                    onObjectAdded: (index, object) => goMenu.insertItem(2 + index, object)
                    onObjectRemoved: (index, object) => goMenu.removeItem(object)
                }
                // The global hotkeys' features by group, each group after a divider; rebuilt when
                // a combination changes.
                Instantiator {
                    active: goMenu.made
                    model: main.screens.commands.hotkeyItems
                    delegate: MenuItem {
                        required property var modelData
                        property var separator: null
                        objectName: "command-hotkey-" + modelData.id
                        text: modelData.title
                        onTriggered: main.screens.commands.runHotkey(modelData.id)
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
        enabled: main.screens.commands.canNewConversation
        onTriggered: main.screens.commands.newConversation()
    }
    Action {
        id: settingsAction
        objectName: "command-settings"
        text: qsTr("设置…")
        shortcut: "Ctrl+,"
        enabled: main.screens.commands.canOpenSettings
        onTriggered: main.screens.commands.openSettings()
    }
    Action {
        id: quitAction
        objectName: "command-quit"
        text: qsTr("退出岚朵")
        shortcut: "Ctrl+Q"
        onTriggered: main.screens.commands.quit()
    }
    Action {
        id: toggleChatAction
        objectName: "command-toggle-chat"
        text: main.screens.commands.toggleChatTitle
        shortcut: "Ctrl+0"
        enabled: main.screens.commands.canToggleChat
        onTriggered: main.screens.commands.toggleChat()
    }
    Action {
        id: searchAction
        objectName: "command-search"
        text: qsTr("搜索…")
        shortcut: "Ctrl+K"
        enabled: main.screens.commands.canSearch
        onTriggered: main.screens.commands.search()
    }
    Action {
        id: exportChatLogAction
        objectName: "command-export-chat-log"
        text: qsTr("导出对话诊断日志…")
        enabled: main.screens.commands.canExportChatLog
        onTriggered: main.screens.commands.exportChatLog()
    }
    // The go menu's entries keep their shortcuts (Ctrl+1…) before the menu is made.
    Instantiator {
        model: main.screens.commands.goItems
        delegate: Action {
            required property var modelData
            objectName: "command-go-" + modelData.raw
            text: modelData.title
            shortcut: modelData.shortcut
            onTriggered: main.screens.commands.openItem(modelData.raw)
        }
    }

    Binding {
        target: Theme
        property: "dark"
        value: main.screens.appearance.dark
    }

    // The screens, columns and sheets, each read from its own file when first shown.
    MainScreens {
        id: table
        screens: main.screens
    }

    // Root screens of the sidebar entries by raw value, and route screens by route name.
    readonly property var rootScreens: table.rootScreens
    readonly property var routeScreens: table.routeScreens

    // The window maps with its actions and its first frame draws its colour alone; the content
    // is made once that frame is on screen (the application sets `contentWanted` then), so
    // neither the map nor the first frame waits for the home screen. The application shows the
    // chrome and the content together once the content has settled, its background parts made.
    property bool contentWanted: false
    readonly property bool contentReady: content.status === Loader.Ready
    readonly property bool contentSettled: contentReady && content.item.settled

    Loader {
        id: content
        objectName: "main-content"
        anchors.fill: parent
        active: main.contentWanted
        sourceComponent: RootView {
            objectName: "root-view"
            navigator: main.screens.navigator
            sidebarNavigation: main.screens.sidebarNavigation
            sidebarModel: main.screens.sidebarModel
            layout: main.screens.rootLayout
            homeModel: main.screens.homeModel
            goalsModel: main.screens.goalsModel
            searchPalette: table.searchPaletteView
            welcome: table.welcomeView
            onboarded: main.screens.preferences.onboarded
            rootScreens: main.rootScreens
            routeScreens: main.routeScreens
            chatColumn: table.chatColumnView
        }
    }

    // One list of the screens this window has: every entry that leads to a route consults it.
    Binding {
        target: main.screens.meModel
        property: "availableRoutes"
        value: Object.keys(main.routeScreens)
    }
    Binding {
        target: main.screens.navigator
        property: "availableRoutes"
        value: Object.keys(main.routeScreens)
    }

    // The update offer: made when the first one comes, then kept.
    OnDemandLoader {
        anchors.fill: parent
        wanted: main.screens.updateAlert.showing
        address: Qt.resolvedUrl("UpdateOffer.qml")
        initialProperties: ({"updateAlert": main.screens.updateAlert})
    }

    // What waits for the first frame: the link prompt of another device and the drop target
    // with its filing sheets. Loaded by address, so that
    // none of their types is loaded before the window shows; made at once then, so that a
    // link opened meanwhile finds its sheet complete.
    Loader {
        id: linkPrompt
        anchors.fill: parent
        active: main.firstFrameDrawn
        Component.onCompleted: setSource("qrc:/Ondrava/Account/CloudLinkPrompt.qml", {"account": main.screens.cloudAccount})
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
        Component.onCompleted: setSource("qrc:/Ondrava/Filing/FilingDropTarget.qml", {"filing": main.screens.filing})
    }

    // The family invitation: a 520 × 600 sheet while the navigation's flag is up; made the
    // first time it is asked for, then kept.
    OnDemandLoader {
        wanted: main.screens.sidebarNavigation.invitingFamily
        address: Qt.resolvedUrl("FamilyInvitePopup.qml")
        initialProperties: ({"familyScreens": main.screens.familyScreens, "sidebarNavigation": main.screens.sidebarNavigation})
    }

    // Opened device links ask here, 480 wide over the window; made for the first link opened,
    // once the window has drawn, then kept.
    OnDemandLoader {
        anchors.fill: parent
        wanted: main.firstFrameDrawn && main.screens.syncScreens.linkingId !== ""
        address: "qrc:/Ondrava/Sync/SyncSheets.qml"
        initialProperties: ({"services": main.screens.syncScreens})
    }

    Connections {
        target: main.screens
        // 设置… and the tray's 设置 open the settings home in the detail column.
        function onSettingsRequested() {
            main.show()
            main.requestActivate()
            main.screens.sidebarNavigation.openItem("settings")
        }
        function onProviderRequested(id) { main.screens.navigator.goTo("modelProvider", 0, id) }
        function onSettingsBackRequested() { main.screens.sidebarNavigation.goBack() }
    }
}
