import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// The unlock gate of one screen: shown while its prompt holds a parked action; closing it
// drops the action.
ClosableSheet {
    id: root

    property VaultScreens screens: null
    property VaultPrompt prompt: null

    objectName: "vault-prompt-sheet"
    isPresented: !!root.prompt && root.prompt.pending
    sheetWidth: 460
    onDismissRequested: if (root.prompt) root.prompt.dismiss()
    content: Component {
        VaultUnlockSheet {
            id: sheet
            width: 460
            model: root.screens.unlockSheet(root.prompt, sheet)
            onDone: if (root.prompt) root.prompt.dismiss()
        }
    }
}
