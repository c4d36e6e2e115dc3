import QtQuick
import Ondrava.Connectors

DataSourcesScreen {
    required property QtObject main
    model: main.connectorScreens.dataSourcesScreen()
    onDismiss: main.navigator.goBack()
}
