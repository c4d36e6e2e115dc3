import QtQuick
import Ondrava.Kit
import QtQuick.Window

// The window of `ondrava --gallery`.
Window {
    width: 900
    height: 900
    visible: true
    title: qsTr("界面组件")
    color: Theme.canvas
    Gallery { anchors.fill: parent }
}
