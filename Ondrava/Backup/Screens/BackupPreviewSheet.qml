import QtQuick
import Ondrava.Kit

// What an unlocked backup holds, where and when it was made, and the restore choice.
SheetBody {
    id: root

    property string line
    property var rows: []
    property bool syncOn: false
    signal restore(bool onlyThisDevice)

    title: qsTr("恢复这份备份？")
    detents: ["medium", "large"]
    implicitWidth: 480

    Text {
        objectName: "backup-preview-line"
        width: parent.width
        wrapMode: Text.Wrap
        text: root.line
        font: Theme.caption
        color: Theme.inkSecondary
    }
    GlassGroup {
        visible: root.rows.length > 0
        Repeater {
            model: root.rows
            Column {
                required property var modelData
                required property int index
                width: parent.width
                Hairline { inset: 20; visible: index > 0 }
                ListRow {
                    objectName: "backup-preview-row-" + index
                    title: modelData.label
                    trailing: modelData.count
                }
            }
        }
    }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: root.syncOn
            ? qsTr("当前设备上的数据会被备份内容替换。多设备同步已开启：「只恢复到这台设备」会先退出同步圈；「恢复并同步到所有设备」会让其他设备也变成备份里的样子。")
            : qsTr("当前设备上的数据会被备份内容替换。")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    PillButton {
        objectName: "backup-restore-here"
        visible: root.syncOn
        full: true
        width: parent.width
        text: qsTr("只恢复到这台设备")
        primary: true
        onClicked: root.restore(true)
    }
    PillButton {
        objectName: "backup-restore-everywhere"
        visible: root.syncOn
        full: true
        width: parent.width
        text: qsTr("恢复并同步到所有设备")
        primary: false
        onClicked: root.restore(false)
    }
    PillButton {
        objectName: "backup-restore"
        visible: !root.syncOn
        full: true
        width: parent.width
        text: qsTr("恢复")
        primary: true
        onClicked: root.restore(false)
    }
}
