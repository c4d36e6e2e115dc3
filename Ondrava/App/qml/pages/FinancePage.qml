import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
FinanceScreen {
    required property QtObject main
    model: main.recordScreens.finance()
    onDismiss: main.navigator.goBack()
}
