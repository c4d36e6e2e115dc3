import QtQuick

// `screens` and `navigator` go to the screen itself.
AssetGraphScreen {
    property var route: null
    onDismiss: navigator.goBack()
}
