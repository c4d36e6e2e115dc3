import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
DietScreen {
    required property QtObject main
    model: main.recordScreens.diet()
    onDismiss: main.navigator.goBack()
}
