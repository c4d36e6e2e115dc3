import QtQuick
import Ondrava.Shell

// `services` and `syncServices` go to the screen itself.
ClaimSelfScreen {
    required property Navigator navigator
    onDismiss: navigator.goBack()
}
