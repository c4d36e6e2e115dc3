import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell
import Ondrava.Vault

// The library, detail and editor stay behind the records lock, as the documents do.
VaultGate {
    id: page
    required property VaultScreens screens
    // The records lock; absent where the window has no record screens.
    required property RecordScreens records
    required property Navigator navigator
    property var route: null
    property real trailingInset: 0
    // The sidebar entry is a column root; the route of the same name is not.
    property bool isColumnRoot: false
    gate: records ? records.gate() : null
    onDismiss: navigator.goBack()
    AssetLibraryScreen {
        anchors.fill: parent
        trailingInset: page.trailingInset
        screens: page.screens; navigator: page.navigator; isColumnRoot: page.isColumnRoot
        onDismiss: page.navigator.goBack()
    }
}
