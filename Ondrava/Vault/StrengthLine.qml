import QtQuick
import Ondrava.Kit

// How strong a password is, as a bar and a word in the level's colour; an empty password
// keeps the line's height but shows nothing.
Row {
    id: root

    property real bits: 0
    property bool empty: true
    readonly property int level: root.empty ? -1 : root.bits < 40 ? 0 : root.bits < 60 ? 1 : root.bits < 80 ? 2 : 3
    readonly property color levelColor: root.level < 0 ? Theme.inkFaint
                                        : root.level === 0 ? Theme.danger
                                        : root.level === 1 ? Theme.warning : Theme.accent

    spacing: 10
    height: 16
    opacity: root.level < 0 ? 0 : 1

    ThinProgress {
        width: root.width - 34 - root.spacing
        anchors.verticalCenter: parent.verticalCenter
        fraction: (root.level + 1) / 4
        barColor: root.levelColor
    }
    Text {
        objectName: "strength-label"
        width: 34
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 11
        font.weight: Font.Medium
        color: root.levelColor
        text: root.level < 0 ? "" : [qsTr("弱"), qsTr("一般"), qsTr("强"), qsTr("很强")][root.level]
    }
}
