import QtQuick
import Ondrava.Kit

// A capsule choice button with a text, an optional icon and a selected look.
PressStyle {
    id: root

    property string text
    property bool selected: false
    property var icon: undefined          // an icon spec { symbol, tint }

    pressScale: 0.95
    brightnessRadius: height / 2
    containmentMask: highlight.mask
    implicitWidth: content.implicitWidth + 28
    implicitHeight: content.implicitHeight + 16
    Accessible.ignored: !visible
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected

    Glass {
        anchors.fill: parent
        radius: height / 2
        prominent: root.selected
        tint: root.selected ? Theme.accent : "transparent"
    }
    HoverHighlight { id: highlight; hovered: root.hovering; radius: height / 2; fillOpacity: root.selected ? 0 : 0.07 }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        SymbolImage {
            visible: !!root.icon
            width: 12; height: 12
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.icon ? root.icon.symbol : ""
            color: root.selected ? Theme.onAccent : Theme.tintColor(root.icon ? root.icon.tint : "gray")
        }
        Text {
            text: root.text
            font: Theme.caption
            color: root.selected ? Theme.onAccent : Theme.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
