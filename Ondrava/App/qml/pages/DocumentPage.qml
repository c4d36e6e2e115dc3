import QtQuick
import Ondrava.RecordScreens

DocumentScreen {
    required property QtObject main
    property var route: null
    model: main.recordScreens.document(route ? route.number : 0, 0)
}
