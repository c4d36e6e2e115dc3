import QtQuick
import Ondrava.Kit

// The heads-up bubble: a symbol and at most two lines of text on a capsule, with room for the shadow.
Item {
    id: root

    property string text
    property string icon

    readonly property real margin: 8
    implicitWidth: bubble.width + 2 * margin
    implicitHeight: bubble.height + 2 * margin

    AssistPanelBackground {
        id: bubble
        objectName: "mini-hud-bubble"
        x: root.margin
        y: root.margin
        // Sizes from bindings, not a positioner, so the owner reads them right after setting the text.
        width: (symbol.visible ? symbol.width + 10 : 0) + label.width + 40
        height: Math.max(symbol.height, label.height) + 26
        radius: height / 2

        SymbolImage {
            id: symbol
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 18; height: 18
            symbol: root.icon
            color: Theme.accent
            visible: root.icon !== ""
        }
        Text {
            id: label
            objectName: "mini-hud-text"
            x: symbol.visible ? symbol.x + symbol.width + 10 : 20
            anchors.verticalCenter: parent.verticalCenter
            // One line as long as it fits a readable width, then two, then cut.
            width: Math.min(implicitWidth, 480)
            text: root.text
            font: Theme.bodyMedium
            color: Theme.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
