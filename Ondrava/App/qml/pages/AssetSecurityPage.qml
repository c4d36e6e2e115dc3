import QtQuick
import Ondrava.Vault

SecurityCheckScreen {
    required property QtObject main
    property var route: null
    screens: main.vaultScreens
    navigator: main.navigator
    onDismiss: main.navigator.goBack()
}
