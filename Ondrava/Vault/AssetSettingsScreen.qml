import QtQuick
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Vault

// The master password: set it up or change it, lock now, quick unlock, and the security check.
DetailScreen {
    id: root

    required property VaultScreens screens
    property Navigator navigator: null
    readonly property AssetSettingsModel model: root.screens.settings(root)

    objectName: "asset-settings"
    title: qsTr("主密码")

    Column {
        width: root.columnWidth
        spacing: 10
        topPadding: 8
        bottomPadding: 24

        Text {
            x: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            text: qsTr("主密码只保护机密字段。忘记后无法找回。")
            font: Theme.body
            color: Theme.inkSecondary
        }
        SectionTitle { width: parent.width; text: qsTr("主密码") }
        GlassGroup {
            x: 20
            width: parent.width - 40
            ListRow {
                objectName: "asset-setup"
                visible: !root.model.hasVault
                width: parent.width
                title: qsTr("设置主密码")
                subtitle: qsTr("保存密码前需要设置")
                icon: "lock"
                chevron: true
                tappable: true
                onTap: root.model.setUpMasterPassword()
            }
            ListRow {
                objectName: "asset-change-master"
                visible: root.model.hasVault
                width: parent.width
                title: qsTr("修改主密码")
                icon: "key"
                chevron: true
                tappable: true
                onTap: root.model.openChange()
            }
            Hairline { visible: root.model.hasVault; width: parent.width; inset: 16 }
            ListRow {
                objectName: "asset-lock-now"
                visible: root.model.hasVault
                width: parent.width
                title: qsTr("立即锁定")
                icon: "lock"
                tappable: true
                onTap: root.model.lockNow()
            }
            Hairline { visible: root.model.hasVault && root.model.quickUnlockOffered; width: parent.width; inset: 16 }
            ToggleRow {
                objectName: "asset-quick-unlock-switch"
                visible: root.model.quickUnlockOffered && root.model.hasVault
                width: parent.width
                title: qsTr("系统身份验证解锁")
                subtitle: qsTr("用主密码解锁一次后，本次运行中可用系统身份验证再次解锁；退出后需要主密码")
                isOn: root.model.quickUnlockOn
                onToggled: (on) => root.model.setQuickUnlock(on)
            }
        }
        GlassGroup {
            x: 20
            width: parent.width - 40
            ListRow {
                objectName: "asset-security-row"
                width: parent.width
                title: qsTr("安全体检")
                icon: "exclamationmark.shield"
                chevron: true
                tappable: true
                onTap: if (root.navigator) root.navigator.goTo("assetSecurity", 0, "")
            }
        }
    }

    ClosableSheet {
        objectName: "asset-change-sheet"
        isPresented: root.model.changing
        sheetWidth: 420
        onDismissRequested: root.model.changing = false
        content: Component {
            SheetBody {
                width: 420
                title: qsTr("修改主密码")
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("数据不变，只重新加密钥匙，很快完成。")
                    font: Theme.body
                    color: Theme.inkSecondary
                }
                Field {
                    objectName: "asset-master"
                    width: parent.width
                    secure: true
                    placeholder: qsTr("新主密码")
                    text: root.model.newPassword
                    onTextChanged: if (text !== root.model.newPassword) root.model.newPassword = text
                }
                StrengthLine {
                    width: parent.width
                    bits: root.screens.strengthOf(root.model.newPassword)
                    empty: root.model.newPassword.length === 0
                }
                Field {
                    objectName: "asset-master-confirm"
                    width: parent.width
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
                    objectName: "asset-change-save"
                    width: parent.width
                    full: true
                    enabled: !root.model.busy
                    text: root.model.busy ? qsTr("请稍候…") : qsTr("保存")
                    onClicked: root.model.changePassword()
                }
            }
        }
    }

    VaultPromptSheet {
        screens: root.screens
        prompt: root.model.prompt
    }
}
