import QtQuick
import Ondrava.Kit

// A symbol on a round glass disc.
PressStyle {
    id: root

    property string icon
    property string label

    pressScale: 0.92
    brightnessRadius: 20
    implicitWidth: 40
    implicitHeight: 40
    containmentMask: highlight.mask
    Accessible.ignored: !visible
    Accessible.name: label

    Glass { anchors.fill: parent; radius: 20 }
    HoverHighlight { id: highlight; hovered: root.hovering; shape: "circle"; fillOpacity: 0.08 }
    SymbolImage {
        anchors.centerIn: parent
        width: 16; height: 16
        symbol: root.icon
        color: Theme.ink
    }
}
