import QtQuick
import Ondrava.Kit

// An asset's letter in its service's colour; no logos.
Rectangle {
    id: root

    property string letter
    property color tint: Theme.accent

    width: 36
    height: 36
    radius: 10
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.16)
    Text {
        anchors.centerIn: parent
        text: root.letter
        font: Theme.bodyMedium
        color: root.tint
    }
}
