import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// Removing another device: remove only or with wiping, what it causes, the devices it let in
// (chosen to go with it), the owner check.
SheetBody {
    id: root

    required property SyncScreens services
    property string deviceId
    readonly property DeviceRemovalModel model: removal
    signal closeRequested()

    implicitWidth: 440
    title: removal.stage !== "confirm" ? removal.name
           : removal.wiping ? qsTr("移除并清除『%1』？").arg(removal.name) : qsTr("移除『%1』？").arg(removal.name)
    detents: removal.stage === "confirm" ? ["medium", "large"] : ["medium"]

    DeviceRemovalModel {
        id: removal
        services: root.services
        deviceId: root.deviceId
        onCloseRequested: root.closeRequested()
    }
    Component.onCompleted: removal.appeared()

    Column {
        width: parent.width
        visible: removal.stage === "choice"
        spacing: 10
        PillButton {
            objectName: "remove-keep"
            text: qsTr("只移除")
            danger: true
            full: true
            onClicked: removal.choose(false)
        }
        PillButton {
            objectName: "remove-wipe"
            text: qsTr("移除并清除它上面的数据")
            primary: false
            danger: true
            full: true
            onClicked: removal.choose(true)
        }
        PillButton {
            objectName: "remove-cancel"
            text: qsTr("取消")
            primary: false
            full: true
            onClicked: root.closeRequested()
        }
    }
    Column {
        width: parent.width
        visible: removal.stage === "confirm"
        spacing: 10
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("移除后它不再收到任何新数据，同步密钥会更换，它也会退出岚朵账号。")
            font: Theme.body
            color: Theme.inkSecondary
        }
        Text {
            objectName: "remove-wipe-line"
            visible: removal.wiping
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("它上面岚朵的记录、图片和模型服务的密钥会全部清除，清除后无法恢复。")
            font: Theme.body
            color: Theme.danger
        }
        Text {
            objectName: "remove-outdated"
            visible: removal.outdatedLine !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: removal.outdatedLine
            font: Theme.body
            color: Theme.inkSecondary
        }
        Text {
            objectName: "remove-admitted"
            visible: removal.admitted.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("这些设备是它加进来的，也一起移除（不清除它们上面的数据）。认得的可以留下：")
            font: Theme.body
            color: Theme.inkSecondary
        }
        Repeater {
            model: removal.admitted
            delegate: ToggleRow {
                required property var modelData
                objectName: "remove-admitted-" + modelData.id
                width: parent ? parent.width : 0
                title: modelData.name
                isOn: modelData.chosen
                onToggled: on => removal.setAdmittedChosen(modelData.id, on)
            }
        }
        Text {
            objectName: "remove-family"
            visible: removal.familyLine !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: removal.familyLine
            font: Theme.body
            color: Theme.inkSecondary
        }
        Item { width: 1; height: 6 }
        PillButton {
            objectName: "confirm"
            text: removal.wiping ? qsTr("移除并清除") : qsTr("移除")
            danger: true
            full: true
            enabled: !removal.verifying
            onClicked: removal.confirm()
        }
        PillButton {
            text: qsTr("取消")
            primary: false
            full: true
            onClicked: root.closeRequested()
        }
    }
}
