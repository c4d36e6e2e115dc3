import QtQuick
import Ondrava.Kit
import Ondrava.Backup

// Prepares an encrypted backup: images and files or not, and the password typed twice. It
// writes nothing; `export` hands the choices to the data screen.
SheetBody {
    id: root

    property alias services: sheet.services
    signal exportRequested(bool includeFiles, string password)

    title: qsTr("导出加密备份")
    detents: ["medium", "large"]
    implicitWidth: 480

    ExportBackupSheetModel { id: sheet }
    function submit() {
        if (sheet.canExport)
            root.exportRequested(sheet.includeFiles, sheet.password)
    }
    Component.onCompleted: sheet.estimateSize()

    GlassGroup {
        ToggleRow {
            objectName: "backup-include-files"
            title: qsTr("包含图片和文件")
            subtitle: sheet.sizeText.length > 0 ? sheet.sizeText : undefined
            isOn: sheet.includeFiles
            onToggled: on => sheet.includeFiles = on
        }
    }
    Field {
        objectName: "backup-password"
        label: qsTr("设置导入 / 导出密码")
        placeholder: qsTr("至少 8 位")
        secure: true
        text: sheet.password
        onTextChanged: sheet.password = text
        onAccepted: root.submit()
    }
    Field {
        objectName: "backup-confirm"
        label: qsTr("再输一次")
        secure: true
        text: sheet.confirm
        onTextChanged: sheet.confirm = text
        onAccepted: root.submit()
    }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: qsTr("恢复时要输入这个密码。岚朵不保存它，忘记了就无法恢复。数字资产在备份里仍由主密码加密，恢复后需要用原来的主密码解锁。")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Text {
        objectName: "backup-problem"
        visible: sheet.showProblem
        width: parent.width
        wrapMode: Text.Wrap
        text: sheet.problem
        font: Theme.caption
        color: Theme.danger
    }
    PillButton {
        objectName: "backup-export-go"
        full: true
        width: parent.width
        text: qsTr("导出")
        primary: true
        enabled: sheet.canExport
        onClicked: root.submit()
    }
}
