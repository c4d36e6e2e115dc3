import QtQuick
import Ondrava.Kit

// Lets the items of a list fade and rise into place one after another, once per item.
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: body.data
    readonly property int delay: Math.min(Math.max(index, 0), 8) * 45

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    Item {
        id: body
        width: root.width
        height: root.height
        opacity: root.shown ? 1 : 0
        y: root.shown || Theme.reduceMotion ? 0 : 12
        Behavior on opacity { SpringAnimation { spring: 3.5; damping: 0.5; epsilon: 0.005 } }
        Behavior on y { SpringAnimation { spring: 3.5; damping: 0.5; epsilon: 0.05 } }
    }

    Timer {
        interval: root.delay
        running: !root.shown
        onTriggered: root.shown = true
    }
}
