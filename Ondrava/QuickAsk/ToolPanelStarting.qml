import QtQuick
import Ondrava.Kit

// A tool panel opened before its tool's view was handed in.
Rectangle {
    color: Theme.surface
    radius: 12

    Text {
        objectName: "tool-panel-starting"
        anchors.centerIn: parent
        padding: 16
        text: qsTr("岚朵还在启动")
        font: Theme.body
        color: Theme.inkSecondary
    }
}
