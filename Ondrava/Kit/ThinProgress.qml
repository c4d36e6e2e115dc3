import QtQuick
import Ondrava.Kit

// A thin rounded bar filled to a fraction (clamped to 0…1).
Item {
    id: root

    property real fraction: 0
    property color barColor: Theme.accent
    readonly property real clamped: Math.max(0, Math.min(1, fraction))

    width: parent ? parent.width : implicitWidth
    implicitWidth: 120
    implicitHeight: 5

    Rectangle { anchors.fill: parent; radius: height / 2; color: Theme.ink; opacity: 0.08 }
    Rectangle {
        objectName: "progress-fill"
        height: parent.height
        radius: height / 2
        width: root.width * root.clamped
        visible: width > 0
        Behavior on width { SpringAnimation { spring: 3; damping: 0.6; epsilon: 0.25 } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.lighter(root.barColor, 1.15) }
            GradientStop { position: 1; color: root.barColor }
        }
    }
}
