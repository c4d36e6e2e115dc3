import QtQuick
import Ondrava.Family

// A member without a record.
FamilyMemberScreen {
    required property QtObject main
    property var route: null
    services: main.familyHomeScreens
    uid: route ? route.text : ""
    onDismiss: main.navigator.goBack()
}
