import QtQuick

// The layer under a panel that dims its screen; a click anywhere on it closes the panel.
Rectangle {
    id: root
    objectName: "screen-dim"
    signal clicked()
    color: Qt.rgba(0, 0, 0, 0.18)
    TapHandler { onTapped: root.clicked() }
}
