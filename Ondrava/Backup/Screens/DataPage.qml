import QtQuick
import Ondrava.Shell

// `model` goes to the screen itself.
DataScreen {
    required property Navigator navigator
    onDismiss: navigator.goBack()
}
