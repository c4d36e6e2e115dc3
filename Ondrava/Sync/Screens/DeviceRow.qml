import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// One device of the list: platform icon, name with its badge, details and hint, and at the
// end "重命名", "移除" or the progress of a removal. A just-joined row flashes green.
Item {
    id: root

    property var row: ({})
    signal rename()
    signal remove()

    implicitHeight: Math.max(60, content.implicitHeight + 24)
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name || ""
    Accessible.description: row.highlighted ? "just-joined" : ""

    property real level: 0
    onRowChanged: flash.restart()
    Component.onCompleted: flash.restart()
    SequentialAnimation {
        id: flash
        running: false
        ScriptAction { script: root.level = root.row.highlighted ? 1 : 0 }
        PauseAnimation { duration: root.row.highlighted ? 1200 : 0 }
        NumberAnimation { target: root; property: "level"; to: 0; duration: 1800; easing.type: Easing.OutQuad }
    }
    Rectangle {
        x: 4
        width: parent.width - 8
        height: parent.height
        radius: 14
        color: Theme.accent
        opacity: root.level * (Theme.dark ? 0.22 : 0.14)
    }
    Text {
        objectName: "just-joined"
        visible: !!root.row.highlighted
        width: 1; height: 1
        clip: true
        opacity: 0.02
        font.pixelSize: 1
        text: root.row.objectName || ""
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: !!root.row.canRemove
        onClicked: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            text: qsTr("移除")
            onTriggered: root.remove()
        }
    }

    Item {
        id: icon
        x: 20
        width: 22
        height: parent.height
        SymbolImage {
            anchors.centerIn: parent
            width: 18; height: 18
            symbol: root.row.icon || "questionmark.circle"
            color: root.row.dim ? Theme.inkTertiary : Theme.inkSecondary
        }
    }
    Column {
        id: content
        x: 20 + 22 + 14
        width: parent.width - x - 20 - trailing.width - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.row.name || ""
                elide: Text.ElideRight
                font: Theme.body
                color: root.row.dim ? Theme.inkSecondary : Theme.ink
            }
            Rectangle {
                visible: !!root.row.badge
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: 6
                color: Theme.fill
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.row.badge || ""
                    font: Theme.small
                    color: Theme.inkSecondary
                }
            }
        }
        Text {
            visible: !!root.row.subtitle
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: root.row.subtitle || ""
            font: Theme.caption
            color: root.row.dim ? Theme.inkTertiary : Theme.inkSecondary
        }
        Text {
            visible: !!root.row.hint
            width: parent.width
            wrapMode: Text.Wrap
            text: root.row.hint || ""
            font: Theme.caption
            color: Theme.inkTertiary
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "rename-device"
            visible: !!root.row.isSelf
            text: qsTr("重命名")
            font: Theme.caption
            color: Theme.accent
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: if (visible) root.rename()
            MouseArea {
                anchors.fill: parent
                enabled: parent.visible
                cursorShape: Qt.PointingHandCursor
                onClicked: root.rename()
            }
        }
        Text {
            objectName: "remove-device"
            visible: !!root.row.canRemove
            text: qsTr("移除")
            font: Theme.caption
            color: Theme.danger
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: if (visible) root.remove()
            MouseArea {
                anchors.fill: parent
                enabled: parent.visible
                cursorShape: Qt.PointingHandCursor
                onClicked: root.remove()
            }
        }
        LoadingState {
            objectName: "device-removing"
            visible: !!root.row.removing
            size: "inline"
            title: qsTr("正在移除…")
            detail: root.row.removalDetail
        }
    }
}
