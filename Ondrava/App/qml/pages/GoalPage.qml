import QtQuick
import Ondrava.RecordScreens

GoalScreen {
    required property QtObject main
    screens: main.recordScreens
    onDismiss: main.navigator.goBack()
}
