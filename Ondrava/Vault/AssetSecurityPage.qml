import QtQuick

// `screens` and `navigator` go to the screen itself.
SecurityCheckScreen {
    property var route: null
    onDismiss: navigator.goBack()
}
