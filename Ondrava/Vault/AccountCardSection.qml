import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// The vault part of an account card in the chat: the asset's fields, secrets revealed or
// copied here after an unlock, never handed to the assistant.
Column {
    id: root

    property VaultScreens screens: null
    property var cardId: null
    readonly property AssetDetailModel model: root.screens && root.cardId !== null ? root.screens.detail(root.cardId, root) : null
    signal open(var id)
    // The editor of this account, where a password is typed on this computer.
    signal edit(var id)

    objectName: "account-card-section"
    topPadding: 8
    spacing: 4

    Repeater {
        model: root.model ? root.model.fields : null
        AssetFieldRow {
            width: root.width
            fields: root.model.fields
        }
    }
    Row {
        spacing: 8
        Chip {
            objectName: "account-fill-password"
            visible: root.model !== null && !root.model.fields.hasSecret
            selected: true
            text: qsTr("填写密码")
            onClicked: root.edit(root.cardId)
        }
        Chip {
            objectName: "account-open"
            text: qsTr("详情")
            onClicked: root.open(root.cardId)
        }
    }
    VaultPromptSheet {
        visible: root.model !== null
        screens: root.screens
        prompt: root.model ? root.model.prompt : null
    }
}
