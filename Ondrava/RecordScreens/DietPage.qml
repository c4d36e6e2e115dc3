import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// Each page gets a view model of its own.
DietScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.diet()
    onDismiss: navigator.goBack()
}
