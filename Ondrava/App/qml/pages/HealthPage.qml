import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
HealthScreen {
    required property QtObject main
    model: main.recordScreens.health()
    onDismiss: main.navigator.goBack()
}
