import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: main
    objectName: "main"

    required property QtObject app
    required property QtObject commands
    required property QtObject updateAlert
    required property QtObject appearance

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

    // Stands until the root view with its sidebar and chat takes the window's place.
    Item {
        id: content
        objectName: "main-content"
        anchors.fill: parent

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: qsTr("岚朵")
                font.pixelSize: 28
                color: main.appearance.dark ? "#EDEDEA" : "#17181A"
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "active-service"
                Layout.fillWidth: true
                text: qsTr("当前模型服务：%1").arg(main.app.activeService)
                color: main.appearance.dark ? "#EDEDEA" : "#17181A"
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "record-count"
                Layout.fillWidth: true
                text: qsTr("已保存 %1 条记录").arg(main.app.recordCount)
                color: main.appearance.dark ? "#9C9D98" : "#6B6C68"
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "store-location"
                Layout.fillWidth: true
                text: qsTr("数据文件：%1").arg(main.app.storeLocation)
                wrapMode: Text.Wrap
                color: main.appearance.dark ? "#9C9D98" : "#6B6C68"
                horizontalAlignment: Text.AlignHCenter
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
}
