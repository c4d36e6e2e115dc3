import QtQuick
import Ondrava.Account
import Ondrava.Sync

// The cloud account's page.
AccountScreen {
    id: page
    required property QtObject main
    account: main.cloudAccount
    syncBlock: main.syncScreens ? accountSyncBlock : null
    onDismiss: main.navigator.goBack()

    Component {
        id: accountSyncBlock
        SyncAccountBlock { services: page.main.syncScreens }
    }
}
