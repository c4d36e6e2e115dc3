import QtQuick
import Ondrava.RecordScreens

DocumentScreen {
    required property RecordScreens screens
    property var route: null
    model: screens.document(route ? route.number : 0, 0)
}
