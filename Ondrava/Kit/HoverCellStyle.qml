import QtQuick
import Ondrava.Kit

// The cell button of day grids: a rounded hover wash and a shrink to 0.96 while pressed.
Item {
    id: root

    property real cornerRadius: 12
    default property alias content: body.data
    readonly property bool pressed: mouse.pressed
    signal clicked()

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Item {
        id: body
        anchors.fill: parent
        scale: mouse.pressed ? 0.96 : 1
        Behavior on scale { SpringAnimation { spring: 8; damping: 0.5; epsilon: 0.002 } }
        HoverHighlight { z: -1; hovered: mouse.containsMouse; radius: root.cornerRadius; fillOpacity: 0.06 }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
