import QtQuick
import Ondrava.RecordScreens

PersonScreen {
    required property QtObject main
    model: main.recordScreens.person(0, true)
    onDismiss: main.navigator.goBack()
}
