import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// Each page gets a view model of its own.
PeopleScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.people()
    onDismiss: navigator.goBack()
}
