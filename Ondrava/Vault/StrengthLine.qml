import QtQuick
import Ondrava.Kit

// The strength of a password as a bar and a word; empty shows nothing.
Row {
    id: root

    property real bits: 0
    property bool empty: true
    readonly property int level: root.empty ? -1 : root.bits < 40 ? 0 : root.bits < 60 ? 1 : root.bits < 80 ? 2 : 3

    spacing: 10
    height: 16

    Rectangle {
        width: root.width - label.width - root.spacing
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.fill
        Rectangle {
            height: parent.height
            radius: 2
            width: parent.width * (root.level + 1) / 4
            color: root.level <= 0 ? Theme.danger : root.level === 1 ? Theme.warning : Theme.accent
        }
    }
    Text {
        id: label
        font: Theme.caption
        color: Theme.inkSecondary
        text: root.level < 0 ? "" : [qsTr("弱"), qsTr("一般"), qsTr("强"), qsTr("很强")][root.level]
    }
}
