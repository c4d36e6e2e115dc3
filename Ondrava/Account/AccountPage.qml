import QtQuick
import Ondrava.Shell
import Ondrava.Sync

// The cloud account's page, with the sync settings where the window has the sync screens.
AccountScreen {
    id: page
    required property SyncScreens syncServices
    required property Navigator navigator
    syncBlock: syncServices ? accountSyncBlock : null
    onDismiss: navigator.goBack()

    Component {
        id: accountSyncBlock
        SyncAccountBlock { services: page.syncServices }
    }
}
