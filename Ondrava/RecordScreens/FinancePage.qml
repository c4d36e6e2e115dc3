import QtQuick
import Ondrava.RecordScreens
import Ondrava.Shell

// Each page gets a view model of its own.
FinanceScreen {
    required property RecordScreens screens
    required property Navigator navigator
    model: screens.finance()
    onDismiss: navigator.goBack()
}
