import QtQuick
import Ondrava.Kit

// A large figure with a caption.
Column {
    property string value
    property string label
    property color valueColor: Theme.ink

    spacing: 2
    width: parent ? parent.width : implicitWidth
    Text {
        objectName: "metric-value"
        text: parent.value
        font.pixelSize: Theme.display.pixelSize
        font.weight: Theme.display.weight
        font.letterSpacing: -0.5
        color: parent.valueColor
        Behavior on text {
            SequentialAnimation {
                NumberAnimation { target: parent; property: "opacity"; to: 0.3; duration: 80 }
                PropertyAction {}
                NumberAnimation { target: parent; property: "opacity"; to: 1; duration: 220; easing.type: Easing.OutBack }
            }
        }
    }
    Text { text: parent.label; font: Theme.caption; color: Theme.inkSecondary }
}
