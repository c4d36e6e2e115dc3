import QtQuick
import Ondrava.Kit

// A plain symbol in a 44-point hit area with a hover circle.
Item {
    id: root

    property string icon
    property string label
    property color tint: Theme.ink
    property real size: 17
    signal clicked()

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()

    HoverHighlight { id: highlight; hovered: mouse.containsMouse; shape: "circle"; inset: 6; fillOpacity: 0.08; wholeFrame: true }
    SymbolImage {
        anchors.centerIn: parent
        width: root.size; height: root.size
        symbol: root.icon
        color: root.tint
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
