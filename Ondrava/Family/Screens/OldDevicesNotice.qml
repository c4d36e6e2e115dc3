import QtQuick
import Ondrava.Kit
import Ondrava.Family
import Ondrava.Sync

// The user's devices too old for the family, each with a way to remove it when unused.
Column {
    id: root

    // {id, warning} rows
    property var old: []
    // The sync screens, for the device removal sheet.
    property SyncScreens syncServices: null
    property string removing: ""

    width: parent ? parent.width : implicitWidth
    spacing: 8
    visible: old.length > 0

    Repeater {
        model: root.old
        Column {
            required property var modelData
            width: root.width
            spacing: 4
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: parent.modelData.warning
                font: Theme.body
                color: Theme.danger
            }
            Text {
                objectName: "remove-old-" + parent.modelData.id
                text: qsTr("这台设备已经不用了？移除它")
                font: Theme.body
                color: Theme.accent
                TapHandler { onTapped: root.removing = parent.parent.modelData.id }
            }
        }
    }

    ClosableSheet {
        objectName: "old-device-removal"
        isPresented: root.removing !== "" && root.syncServices !== null
        sheetWidth: 440
        onDismissRequested: root.removing = ""
        content: isPresented ? removal : null
        Component {
            id: removal
            DeviceRemovalSheet {
                services: root.syncServices
                deviceId: root.removing
                onCloseRequested: root.removing = ""
            }
        }
    }
}
