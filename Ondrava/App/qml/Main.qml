import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.ModelScreens
import Ondrava.Shell

ApplicationWindow {
    id: main
    objectName: "main"

    required property QtObject app
    required property QtObject commands
    required property QtObject updateAlert
    required property QtObject appearance
    required property QtObject chat
    required property QtObject modelServices
    required property QtObject navigator
    required property QtObject macNavigation
    required property QtObject sidebarModel
    required property QtObject rootLayout
    required property QtObject homeModel
    required property QtObject goalsModel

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
            title: qsTr("前往")
            Action {
                objectName: "command-search"
                text: qsTr("搜索…")
                shortcut: "Ctrl+K"
                enabled: main.commands.canSearch
                onTriggered: main.commands.search()
            }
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
            // Root screens of the sidebar entries by raw value, and route screens by route name.
            rootScreens: ({})
            routeScreens: ({})
            chatColumn: Component {
                ChatColumn {
                    vm: main.chat
                    onCloseRequested: main.navigator.chatPresented = false
                    onOpenRoute: (route, id) => main.navigator.goTo(route, id)
                }
            }
        }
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

    // Settings open on the model services until the settings screens exist.
    Window {
        id: settingsWindow
        objectName: "settings-window"
        title: qsTr("模型服务")
        width: 760
        height: 680
        minimumWidth: 560
        minimumHeight: 480
        color: main.color

        StackView {
            id: settingsStack
            objectName: "settings-stack"
            anchors.fill: parent
            initialItem: ModelServicesScreen {
                services: main.modelServices
            }
        }
    }

    Component {
        id: providerScreen
        ProviderScreen {
            services: main.modelServices
        }
    }

    Connections {
        target: main.app
        function onSettingsRequested() {
            settingsStack.pop(null)
            settingsWindow.show()
            settingsWindow.raise()
            settingsWindow.requestActivate()
        }
        function onProviderRequested(id) {
            settingsStack.push(providerScreen, {"providerId": id})
        }
        function onSettingsBackRequested() {
            if (settingsStack.depth > 1)
                settingsStack.pop()
        }
    }
}
