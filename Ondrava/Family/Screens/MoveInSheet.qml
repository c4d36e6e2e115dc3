import QtQuick
import Ondrava.Kit
import Ondrava.Family
import Ondrava.Sync

// Confirms putting a private person and their documents into the family; closed while one of
// the user's devices is too old.
SheetBody {
    id: root

    required property PersonFamilyMenuModel model
    property SyncScreens syncServices: null
    signal closeRequested()

    implicitWidth: 440
    title: model.moveInTitle
    detents: ["medium"]

    Connections {
        target: root.model
        function onMoveInDone() { root.closeRequested() }
    }
    Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        text: qsTr("家里每个人都能看到和修改。")
        font: Theme.body
        color: Theme.inkSecondary
    }
    OldDevicesNotice {
        width: parent ? parent.width : 0
        old: root.model.oldDevices
        syncServices: root.syncServices
    }
    PillButton {
        objectName: "confirm"
        full: true
        text: qsTr("放进家庭")
        enabled: root.model.canMoveIn
        onClicked: root.model.moveIn()
    }
    PillButton {
        objectName: "move-in-cancel"
        full: true
        primary: false
        text: qsTr("取消")
        onClicked: root.closeRequested()
    }
}
