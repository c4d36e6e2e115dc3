import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
PeopleScreen {
    required property QtObject main
    model: main.recordScreens.people()
    onDismiss: main.navigator.goBack()
}
