import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// Sets up the master password the first time, unlocks afterwards.
Column {
    id: root

    required property VaultUnlockModel model
    signal done()

    objectName: "vault-unlock-sheet"
    padding: 20
    // Its title row leaves the corner free for the sheet's close button, so no strip goes above it.
    readonly property bool sheetHasTitleRow: true
    spacing: 12

    Connections {
        target: root.model
        function onUnlocked() { root.done() }
    }
    Component.onCompleted: if (root.model && root.model.quickUnlockShown) root.model.quickUnlock()

    Text {
        objectName: "vault-unlock-title"
        text: root.model.title
        font: Theme.headline
        color: Theme.ink
    }
    Text {
        width: root.width - 40
        wrapMode: Text.Wrap
        font: Theme.body
        color: Theme.inkSecondary
        text: root.model.setupMode
              ? qsTr("主密码只保护机密字段（密码、2FA 密钥、API Key、助记词、私钥）。其他内容照常可看，岚朵也能读取和回答。")
              : qsTr("密码和密钥都是加密的，岚朵永远读不到。")
    }
    Field {
        objectName: "asset-master"
        width: root.width - 40
        secure: true
        placeholder: qsTr("主密码")
        text: root.model.password
        onTextChanged: if (text !== root.model.password) root.model.password = text
        onAccepted: if (!root.model.busy) root.model.submit()
    }
    StrengthLine {
        visible: root.model.setupMode
        width: root.width - 40
        bits: root.model.strength
        empty: root.model.password.length === 0
    }
    Field {
        objectName: "asset-master-confirm"
        visible: root.model.setupMode
        width: root.width - 40
        secure: true
        placeholder: qsTr("再次输入")
        text: root.model.confirm
        onTextChanged: if (text !== root.model.confirm) root.model.confirm = text
        onAccepted: if (!root.model.busy) root.model.submit()
    }
    Text {
        visible: root.model.setupMode
        width: root.width - 40
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.warning
        text: qsTr("主密码无法找回，忘记后机密字段也无法解开，请务必牢记。")
    }
    Text {
        objectName: "asset-unlock-error"
        font: Theme.caption
        color: Theme.danger
        text: root.model.error.length > 0 ? root.model.error : " "
    }
    PillButton {
        objectName: "asset-unlock"
        width: root.width - 40
        full: true
        enabled: !root.model.busy
        text: root.model.buttonText
        onClicked: root.model.submit()
    }
    PillButton {
        objectName: "asset-quick-unlock"
        visible: root.model.quickUnlockShown
        width: root.width - 40
        full: true
        primary: false
        text: qsTr("用系统身份验证解锁")
        onClicked: root.model.quickUnlock()
    }
}
