import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// Each page gets a view model of its own.
MoodScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.mood()
    onDismiss: navigator.goBack()
}
