import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
RemindersScreen {
    required property QtObject main
    model: main.recordScreens.reminders()
    onDismiss: main.navigator.goBack()
}
