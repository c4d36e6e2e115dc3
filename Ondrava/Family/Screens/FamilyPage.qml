import QtQuick
import Ondrava.Shell

FamilyHomeScreen {
    required property Navigator navigator
    onDismiss: navigator.goBack()
}
