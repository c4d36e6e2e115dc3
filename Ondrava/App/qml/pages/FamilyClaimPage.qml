import QtQuick
import Ondrava.Family

ClaimSelfScreen {
    required property QtObject main
    services: main.familyScreens
    syncServices: main.syncScreens
    onDismiss: main.navigator.goBack()
}
