import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// Each page gets a view model of its own.
NotesScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.notes()
    onDismiss: navigator.goBack()
}
