import QtQuick
import Ondrava.Kit

// The devices of the circle: this device first with "重命名", then the others with "移除"
// or the progress of their removal; the empty row and the join hint.
Column {
    id: root

    property var rows: []
    property bool noOtherDevices: true
    property string joinHint: ""
    signal renameRequested()
    signal removeRequested(string deviceId)

    width: parent ? parent.width : implicitWidth

    Repeater {
        model: root.rows
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            width: root.width
            Hairline {
                width: parent.width
                inset: 56
                visible: entry.index > 0
            }
            DeviceRow {
                objectName: entry.modelData.objectName
                width: parent.width
                row: entry.modelData
                onRename: root.renameRequested()
                onRemove: root.removeRequested(entry.modelData.key)
            }
        }
    }
    Hairline {
        width: parent.width
        inset: 56
        visible: root.noOtherDevices
    }
    ListRow {
        objectName: "devices-empty"
        width: parent.width
        visible: root.noOtherDevices
        title: qsTr("还没有其他设备加入")
        subtitle: qsTr("在另一台设备上登录同一账号后，会出现在这里")
        icon: "laptopcomputer.and.iphone"
    }
    Hairline {
        width: parent.width
        inset: 20
        visible: root.joinHint !== ""
    }
    Text {
        objectName: "sync-join-hint"
        visible: root.joinHint !== ""
        width: parent.width
        leftPadding: 20; rightPadding: 20
        topPadding: 12; bottomPadding: 12
        wrapMode: Text.Wrap
        text: root.joinHint
        font: Theme.caption
        color: Theme.inkSecondary
    }
}
