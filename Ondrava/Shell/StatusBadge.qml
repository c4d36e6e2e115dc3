import QtQuick
import Ondrava.Kit

// A permission state as a coloured dot and label in a capsule.
Item {
    id: root
    objectName: "permission-status"

    property int permissionState: 2          // granted 0, denied 1, not determined 2
    property string label
    readonly property color tone: permissionState === 0 ? Theme.accent : permissionState === 1 ? Theme.warning : Theme.inkTertiary

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.1)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle {
            width: 6
            height: 6
            radius: 3
            color: root.tone
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: root.label
            font: Theme.small
            color: root.tone
        }
    }
}
