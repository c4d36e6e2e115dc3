import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The back arrow of detail screens; Ctrl+[ runs it too.
PressStyle {
    id: root

    pressScale: 0.9
    brightnessRadius: 14
    implicitWidth: 28
    implicitHeight: 28
    containmentMask: highlight.mask
    objectName: "back-button"
    Accessible.ignored: !visible
    Accessible.name: qsTr("返回")
    ToolTip.visible: hovering
    ToolTip.text: qsTr("返回（Ctrl+[）")
    ToolTip.delay: 600

    Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.ink; opacity: 0.06 }
    HoverHighlight { id: highlight; hovered: root.hovering; shape: "circle"; fillOpacity: 0.08 }
    SymbolImage {
        anchors.centerIn: parent
        width: 13; height: 13
        symbol: "chevron.left"
        color: Theme.ink
    }
    Shortcut {
        sequence: "Ctrl+["
        enabled: root.enabled && root.visible
        onActivated: root.clicked()
    }
}
