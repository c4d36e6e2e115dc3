import QtQuick
import Ondrava.RecordScreens
import Ondrava.Vault

// The library, detail and editor stay behind the records lock, as the documents do.
VaultGate {
    id: page
    required property QtObject main
    property var route: null
    property real trailingInset: 0
    // The sidebar entry is a column root; the route of the same name is not.
    property bool isColumnRoot: false
    gate: main.recordScreens ? main.recordScreens.gate() : ({ locked: false, problem: "" })
    onDismiss: main.navigator.goBack()
    AssetLibraryScreen {
        anchors.fill: parent
        trailingInset: page.trailingInset
        screens: page.main.vaultScreens; navigator: page.main.navigator; isColumnRoot: page.isColumnRoot
        onDismiss: page.main.navigator.goBack()
    }
}
