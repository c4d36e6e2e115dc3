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
            objectName: "account-open"
            text: qsTr("打开")
            onClicked: root.open(root.cardId)
        }
    }
    VaultPromptSheet {
        visible: root.model !== null
        screens: root.screens
        prompt: root.model ? root.model.prompt : null
    }
}
