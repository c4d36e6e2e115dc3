import QtQuick
import Ondrava.Connectors
import Ondrava.Shell

DataSourcesScreen {
    required property ConnectorScreens screens
    required property Navigator navigator
    model: screens.dataSourcesScreen()
    onDismiss: navigator.goBack()
}
