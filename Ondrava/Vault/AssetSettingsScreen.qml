import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// Lock now, change the master password, quick unlock.
DetailScreen {
    id: root

    required property VaultScreens screens
    property var navigator: null
    readonly property AssetSettingsModel model: root.screens.settings(root)

    objectName: "asset-settings"
    title: qsTr("数字资产设置")

    Column {
        width: parent.width
        spacing: 10
        padding: 20

        ListRow {
            objectName: "asset-lock-now"
            width: root.columnWidth - 40
            visible: root.model.unlocked
            title: qsTr("立即锁定")
            tappable: true
            onTap: root.model.lockNow()
        }
        ListRow {
            objectName: "asset-setup"
            width: root.columnWidth - 40
            visible: !root.model.hasVault
            title: qsTr("设置主密码")
            tappable: true
            onTap: root.model.setUpMasterPassword()
        }
        SectionTitle { text: qsTr("修改主密码"); visible: root.model.hasVault }
        Field {
            objectName: "asset-new-master"
            visible: root.model.hasVault
            width: root.columnWidth - 40
            secure: true
            placeholder: qsTr("新主密码")
            text: root.model.newPassword
            onTextChanged: if (text !== root.model.newPassword) root.model.newPassword = text
        }
        Field {
            objectName: "asset-new-master-confirm"
            visible: root.model.hasVault
            width: root.columnWidth - 40
            secure: true
            placeholder: qsTr("再次输入")
            text: root.model.confirm
            onTextChanged: if (text !== root.model.confirm) root.model.confirm = text
        }
        Text {
            text: root.model.error.length > 0 ? root.model.error : " "
            font: Theme.caption
            color: Theme.danger
        }
        PillButton {
            objectName: "asset-change-master"
            visible: root.model.hasVault
            enabled: !root.model.busy
            text: root.model.busy ? qsTr("请稍候…") : qsTr("修改主密码")
            onClicked: root.model.changePassword()
        }
        ToggleRow {
            objectName: "asset-quick-unlock-switch"
            visible: root.model.quickUnlockOffered && root.model.hasVault
            width: root.columnWidth - 40
            title: qsTr("系统身份验证解锁")
            subtitle: qsTr("用主密码解锁一次后，本次运行中可用系统身份验证再次解锁；退出后需要主密码")
            isOn: root.model.quickUnlockOn
            onToggled: (on) => root.model.setQuickUnlock(on)
        }
    }

    VaultPromptSheet {
        screens: root.screens
        prompt: root.model.prompt
    }
}
