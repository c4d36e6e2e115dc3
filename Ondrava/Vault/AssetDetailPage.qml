import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell
import Ondrava.Vault

VaultGate {
    id: page
    required property VaultScreens screens
    // The records lock; absent where the window has no record screens.
    required property RecordScreens records
    required property Navigator navigator
    property var route: null
    property real trailingInset: 0
    gate: records ? records.gate() : null
    onDismiss: navigator.goBack()
    AssetDetailScreen {
        anchors.fill: parent
        trailingInset: page.trailingInset
        screens: page.screens; navigator: page.navigator
        assetId: page.route ? page.route.number : 0
        onDismiss: page.navigator.goBack()
    }
}
