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
    // What the user did with the card ("revealSecret", "copySecret", "open"), for the chat's record.
    signal record(string action)
    // The editor of this account, where a password is typed on this computer.
    signal edit(var id)

    objectName: "account-card-section"
    topPadding: 12
    spacing: 10

    Connections {
        target: root.model ? root.model.fields : null
        function onSecretUsed(copied) { root.record(copied ? "copySecret" : "revealSecret") }
    }
    Rectangle {
        visible: root.model !== null && root.model.fields.count > 0
        width: root.width
        height: fieldList.height
        radius: 12
        color: Theme.surface
        Column {
            id: fieldList
            width: parent.width
            Repeater {
                model: root.model ? root.model.fields : null
                Column {
                    id: entry
                    required property int index
                    required property string label
                    required property string value
                    required property bool sealed
                    required property string revealed
                    required property bool totp
                    required property string code
                    required property int seconds
                    required property bool canOpen
                    required property bool isUrl
                    width: fieldList.width
                    Hairline { visible: entry.index > 0; width: parent.width; inset: 16 }
                    AssetFieldRow {
                        width: parent.width
                        fields: root.model.fields
                        index: entry.index; label: entry.label; value: entry.value; sealed: entry.sealed
                        revealed: entry.revealed; totp: entry.totp; code: entry.code; seconds: entry.seconds
                        canOpen: entry.canOpen; isUrl: entry.isUrl
                    }
                }
            }
        }
    }
    Flow {
        width: root.width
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
            onClicked: {
                root.record("open")
                root.open(root.cardId)
            }
        }
    }
    VaultPromptSheet {
        screens: root.screens
        prompt: root.model ? root.model.prompt : null
    }
}
