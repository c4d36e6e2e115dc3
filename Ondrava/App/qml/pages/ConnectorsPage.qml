import QtQuick
import Ondrava.Connectors

ConnectorsScreen {
    required property QtObject main
    model: main.connectorScreens.connectorsScreen()
    onDismiss: main.navigator.goBack()
}
