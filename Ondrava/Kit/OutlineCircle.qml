import QtQuick
import Ondrava.Kit

// A round glass toggle with a short label that fills with the accent when selected.
PressStyle {
    id: root

    property bool selected: false
    property string label

    pressScale: 0.92
    brightnessRadius: 23
    implicitWidth: 46
    implicitHeight: 46
    containmentMask: disc
    Accessible.ignored: !visible
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected

    Item {
        id: disc
        anchors.fill: parent
        scale: root.selected ? 1.08 : 1.0
        Behavior on scale { SpringAnimation { spring: 6; damping: 0.4; epsilon: 0.002 } }
        function contains(point) {
            const x = point.x - width / 2, y = point.y - height / 2
            return x * x + y * y <= width * width / 4
        }

        Glass {
            anchors.fill: parent
            radius: width / 2
            prominent: root.selected
            tint: root.selected ? Theme.accent : "transparent"
        }
        Text {
            anchors.centerIn: parent
            text: root.label
            font: Theme.bodyMedium
            color: root.selected ? Theme.onAccent : Theme.ink
        }
    }
}
