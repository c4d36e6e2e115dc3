import QtQuick
import Ondrava.Kit

// An asset's first letter on its colour; no service marks are shipped, so every tile is a letter.
Rectangle {
    id: root

    property string letter
    // The name the tile stands for; its first letter is drawn when `letter` is not given.
    property string text
    property color tint: Theme.accent
    property real size: 36

    width: size
    height: size
    radius: 0.28 * size
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    Text {
        anchors.centerIn: parent
        text: root.letter.length > 0 ? root.letter : root.text.replace(/^[ \t]+|[ \t]+$/g, "").slice(0, 1).toUpperCase()
        font.pixelSize: 0.44 * root.size
        font.weight: Font.DemiBold
        color: root.tint
    }
}
