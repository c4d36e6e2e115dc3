import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
MoodScreen {
    required property QtObject main
    model: main.recordScreens.mood()
    onDismiss: main.navigator.goBack()
}
