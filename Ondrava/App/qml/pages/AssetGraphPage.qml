import QtQuick
import Ondrava.Vault

AssetGraphScreen {
    required property QtObject main
    property var route: null
    screens: main.vaultScreens
    navigator: main.navigator
    onDismiss: main.navigator.goBack()
}
