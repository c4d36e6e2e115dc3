import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

NoteEditScreen {
    required property RecordScreens screens
    required property Navigator navigator
    property var route: null
    model: screens.note(route ? route.number : 0)
    onDismiss: navigator.goBack()
}
