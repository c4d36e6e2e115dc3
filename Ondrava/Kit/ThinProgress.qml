import QtQuick
import Ondrava.Kit

// A thin rounded bar filled to a fraction (clamped to 0…1). One drawn part: it is made with
// every card and row that shows one.
ProgressStrip {
    id: root

    property real fraction: 0
    readonly property real clamped: Math.max(0, Math.min(1, fraction))

    width: parent ? parent.width : implicitWidth
    implicitWidth: 120
    implicitHeight: 5
    barColor: Theme.accent
    trackColor: Theme.ink
    fillWidth: width * clamped
    Behavior on fillWidth { SpringAnimation { spring: 3; damping: 0.6; epsilon: 0.25 } }
}
