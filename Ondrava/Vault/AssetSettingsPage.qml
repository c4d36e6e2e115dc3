import QtQuick

// `screens` and `navigator` go to the screen itself.
AssetSettingsScreen {
    property var route: null
    onDismiss: navigator.goBack()
}
