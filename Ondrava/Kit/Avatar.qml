import QtQuick
import Ondrava.Kit

// A circle in one of six colours with the first character of a name.
Rectangle {
    id: root

    property string name
    property int index: 0
    property real size: 36
    readonly property var palette: ["#2E5E4E", "#3F4A5A", "#7A5C3E", "#5B4B6E", "#8A4B45", "#1F1F1F"]
    readonly property string initial: {
        if (name.length === 0)
            return qsTr("人")
        const first = name.codePointAt(0)
        return String.fromCodePoint(first)
    }

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: palette[Math.max(0, Math.min(5, index))]
    Text {
        anchors.centerIn: parent
        text: root.initial
        font.pixelSize: root.size * 0.42
        font.weight: Font.Medium
        color: "white"
    }
}
