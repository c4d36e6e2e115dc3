import QtQuick
import Ondrava.RecordScreens
import Ondrava.Vault

VaultGate {
    id: page
    required property QtObject main
    property var route: null
    property real trailingInset: 0
    gate: main.recordScreens ? main.recordScreens.gate() : ({ locked: false, problem: "" })
    onDismiss: main.navigator.goBack()
    AssetEditorScreen {
        anchors.fill: parent
        trailingInset: page.trailingInset
        screens: page.main.vaultScreens; navigator: page.main.navigator
        assetId: page.route ? page.route.number : 0
        onDismiss: page.main.navigator.goBack()
    }
}
