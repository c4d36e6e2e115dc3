import QtQuick
import Ondrava.Connectors
import Ondrava.Shell

ConnectorsScreen {
    required property ConnectorScreens screens
    required property Navigator navigator
    model: screens.connectorsScreen()
    onDismiss: navigator.goBack()
}
