import QtQuick
import Ondrava.Kit
import Ondrava.ComputerUse

// The settings row that switches the computer-use agent on or off.
ToggleRow {
    id: root
    required property ComputerUseSettings model
    objectName: "computeruse-toggle"
    title: qsTr("代办（操作其他 App）")
    subtitle: model.subtitle
    isOn: model.enabled
    onToggled: on => {
        root.model.enabled = on
        root.isOn = Qt.binding(() => root.model.enabled)
    }
}
