import QtQuick
import Ondrava.Family

FamilyHomeScreen {
    required property QtObject main
    services: main.familyHomeScreens
    onDismiss: main.navigator.goBack()
}
