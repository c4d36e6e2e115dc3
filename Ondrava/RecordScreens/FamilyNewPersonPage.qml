import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// A new person of the family.
PersonScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.person(0, true)
    onDismiss: navigator.goBack()
}
