import QtQuick
import Ondrava.RecordScreens

NoteEditScreen {
    required property QtObject main
    property var route: null
    model: main.recordScreens.note(route ? route.number : 0)
    onDismiss: main.navigator.goBack()
}
