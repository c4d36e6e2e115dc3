import QtQuick
import Ondrava.Shell

// The sidebar entry (a column root) and the route of the same name.
RepaymentsScreen {
    required property Navigator navigator
    onDismiss: navigator.goBack()
}
