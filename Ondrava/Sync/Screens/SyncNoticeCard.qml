import QtQuick
import Ondrava.Kit

// A notice of the sync circle: one sentence and one text button under it, on pale green.
Item {
    id: root

    property string text
    property string action
    property bool inset: false
    signal triggered()

    width: parent ? parent.width : implicitWidth
    implicitHeight: card.height + (inset ? 16 : 0)

    Rectangle {
        id: card
        x: root.inset ? 16 : 0
        y: root.inset ? 8 : 0
        width: root.width - 2 * x
        height: column.implicitHeight + 32
        radius: 22
        color: Theme.accentSoft
        Column {
            id: column
            x: 16; y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                objectName: "sync-notice-text"
                width: parent.width
                wrapMode: Text.Wrap
                text: root.text
                font: Theme.body
                color: Theme.ink
                // The sentence is the notice: a screen reader reads it, not only its button.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !root.visible
            }
            Text {
                objectName: "sync-notice-action"
                anchors.right: parent.right
                text: root.action
                font: Theme.bodyMedium
                color: Theme.accent
                Accessible.ignored: !visible
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.triggered()
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.triggered()
                }
            }
        }
    }
}
