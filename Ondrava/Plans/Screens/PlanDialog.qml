import QtQuick
import Ondrava.Kit

// Asks before a deletion: a title, what it means, the destructive button and "取消".
PlanSheet {
    id: root

    property string message
    property string button
    signal confirmed()
    signal cancelled()

    detents: ["medium"]

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: root.message
        font: Theme.body
        color: Theme.inkSecondary
    }
    Row {
        spacing: 10
        PillButton {
            objectName: "dialog-cancel"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("取消")
            primary: false
            onClicked: root.cancelled()
        }
        PillButton {
            objectName: "dialog-confirm"
            anchors.verticalCenter: parent.verticalCenter
            text: root.button
            primary: true
            danger: true
            onClicked: root.confirmed()
        }
    }
}
