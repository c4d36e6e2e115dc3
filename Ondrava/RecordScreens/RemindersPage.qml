import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// Each page gets a view model of its own.
RemindersScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.reminders()
    onDismiss: navigator.goBack()
}
