import QtQuick
import Ondrava.Kit
import Ondrava.Backup

// Asks for a picked backup's password and proves it by reading the manifest off the GUI thread.
SheetBody {
    id: root

    required property DataScreenModel model
    property string password

    title: qsTr("输入备份密码")
    detents: ["medium", "large"]
    implicitWidth: 460

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: qsTr("这是导出这份备份时设置的导入 / 导出密码。")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Field {
        objectName: "backup-unlock-password"
        label: qsTr("备份密码")
        secure: true
        text: root.password
        onTextChanged: {
            root.password = text
            root.model.clearUnlockError()
        }
        onAccepted: if (unlockButton.enabled) unlockButton.clicked()
    }
    Text {
        objectName: "backup-unlock-error"
        visible: root.model.unlockError.length > 0
        width: parent.width
        wrapMode: Text.Wrap
        text: root.model.unlockError
        font: Theme.caption
        color: Theme.danger
    }
    PillButton {
        id: unlockButton
        objectName: "backup-unlock"
        full: true
        width: parent.width
        text: root.model.unlocking ? qsTr("正在解密…") : qsTr("下一步")
        primary: true
        enabled: root.password.length > 0 && !root.model.unlocking
        onClicked: root.model.unlock(root.password)
    }
}
