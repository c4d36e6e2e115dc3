import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A round symbol button with a tooltip.
PressStyle {
    id: root

    property string systemName
    property string help
    property real size: 28
    property int weight: Font.Normal

    pressScale: 0.92
    brightnessRadius: size / 2
    implicitWidth: size
    implicitHeight: size
    containmentMask: highlight.mask
    Accessible.ignored: !visible
    Accessible.name: help
    ToolTip.visible: hovering && help !== ""
    ToolTip.text: help
    ToolTip.delay: 600

    HoverHighlight { id: highlight; hovered: root.hovering; shape: "circle"; fillOpacity: 0.09 }
    SymbolImage {
        anchors.centerIn: parent
        width: root.size * 0.46; height: width
        symbol: root.systemName
        color: Theme.inkSecondary
    }
}
