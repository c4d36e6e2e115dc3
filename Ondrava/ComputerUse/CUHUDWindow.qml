import QtQuick
import QtQuick.Window
import Ondrava.Kit
import Ondrava.ComputerUse

// The window of the heads-up panel; its content is CUHUDView.
Window {
    id: window
    required property CUHUDPanel hud
    width: 340
    height: 312
    color: "transparent"
    title: qsTr("代办")

    CUHUDView {
        anchors.fill: parent
        hud: window.hud
    }
}
