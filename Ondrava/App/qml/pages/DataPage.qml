import QtQuick
import Ondrava.Backup

DataScreen {
    required property QtObject main
    model: main.dataScreen
    onDismiss: main.navigator.goBack()
}
