import QtQuick
import Ondrava.Kit

// Three capsules; the current step's is long and in the accent colour.
Row {
    id: root

    property int step: 1

    spacing: 8
    objectName: "welcome-step-" + step
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("第 %1 步，共 3 步").arg(step)

    Repeater {
        model: 3
        Rectangle {
            required property int index
            readonly property bool current: root.step === index + 1
            width: current ? 20 : 7
            height: 7
            radius: 3.5
            color: current ? Theme.accent : Theme.muted
            opacity: current ? 1 : 0.3
            Behavior on width { SpringAnimation { spring: 5; damping: 0.6 } }
        }
    }
}
