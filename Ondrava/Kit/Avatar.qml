import QtQuick
import Ondrava.Kit

// A circle in one of six colours with the first character of a name.
Rectangle {
    id: root

    property string name
    property int index: 0
    property real size: 36
    readonly property string initial: {
        if (name.length === 0)
            return qsTr("人")
        const first = name.codePointAt(0)
        return String.fromCodePoint(first)
    }

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.avatarColors[Math.max(0, Math.min(Theme.avatarColors.length - 1, index))]
    Text {
        anchors.centerIn: parent
        text: root.initial
        font.pixelSize: root.size * 0.42
        font.weight: Font.Medium
        color: "white"
    }
}
