import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// "这台设备的名字": the name the other devices of the circle see.
SheetBody {
    id: root

    required property SyncScreens services
    signal closeRequested()

    title: qsTr("这台设备的名字")

    RenameDeviceModel {
        id: rename
        services: root.services
    }
    Component.onCompleted: rename.appeared()

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: qsTr("同步圈里的其他设备会看到这个名字。")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Field {
        objectName: "rename-field"
        width: parent.width
        text: rename.name
        placeholder: qsTr("例如：书房的电脑")
        onTextChanged: rename.name = text
    }
    PillButton {
        objectName: "rename-save"
        text: qsTr("保存")
        full: true
        enabled: rename.canSave
        onClicked: {
            rename.save()
            root.closeRequested()
        }
    }
}
