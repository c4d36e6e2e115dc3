import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// The unlock gate of one screen: shown while its prompt holds a parked action; closing it
// drops the action.
ClosableSheet {
    id: root

    required property VaultScreens screens
    required property VaultPrompt prompt

    objectName: "vault-prompt-sheet"
    isPresented: root.prompt.pending
    sheetWidth: 460
    onDismissRequested: root.prompt.dismiss()
    content: Component {
        VaultUnlockSheet {
            id: sheet
            width: 460
            model: root.screens.unlockSheet(root.prompt, sheet)
            onDone: root.prompt.dismiss()
        }
    }
}
