import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
NotesScreen {
    required property QtObject main
    model: main.recordScreens.notes()
    onDismiss: main.navigator.goBack()
}
