import QtQuick
import Ondrava.RecordScreens

// A new document of the record the route names.
DocumentScreen {
    required property QtObject main
    property var route: null
    model: main.recordScreens.document(0, route ? route.number : 0)
}
