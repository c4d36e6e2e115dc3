import QtQuick
import Ondrava.Shell

GoalScreen {
    required property Navigator navigator
    onDismiss: navigator.goBack()
}
