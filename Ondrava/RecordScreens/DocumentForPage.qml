import QtQuick
import Ondrava.RecordScreens

// A new document of the record the route names.
DocumentScreen {
    required property RecordScreens screens
    property var route: null
    model: screens.document(0, route ? route.number : 0)
}
