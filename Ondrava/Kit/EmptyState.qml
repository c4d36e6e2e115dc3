import QtQuick
import Ondrava.Kit

// What a list shows when it has nothing: a line of text and an optional button.
Appear {
    id: root

    property string text
    property var action: undefined
    signal triggered()

    index: 0
    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 80

    Column {
        id: column
        x: 20; y: 40
        width: root.width - 40
        spacing: 16
        Text {
            width: parent.width
            text: root.text
            font: Theme.body
            color: Theme.inkTertiary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        PillButton {
            visible: typeof root.action === "string"
            anchors.horizontalCenter: parent.horizontalCenter
            text: typeof root.action === "string" ? root.action : ""
            primary: false
            onClicked: root.triggered()
        }
    }
}
