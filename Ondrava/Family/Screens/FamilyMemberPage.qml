import QtQuick
import Ondrava.Shell

// A member without a record.
FamilyMemberScreen {
    required property Navigator navigator
    property var route: null
    uid: route ? route.text : ""
    onDismiss: navigator.goBack()
}
