import QtQuick
import QtQuick.Window
import Ondrava.Kit
import Ondrava.Shell

// The tray dashboard's own window: frameless and on top, placed by the application at the
// tray icon or at the top of the screen. It goes away when another window takes the focus.
Window {
    id: panel
    objectName: "menubar-panel"

    required property TrayDashboardContent content
    property int maxHeight: 640

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 340
    height: Math.min(dashboard.implicitHeight, maxHeight)
    color: Theme.surface
    title: qsTr("托盘")

    onActiveChanged: {
        if (active)
            dashboard.forceActiveFocus()
        else
            panel.hide()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Theme.line
        z: 1
    }
    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: dashboard.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        TrayDashboard {
            id: dashboard
            content: panel.content
        }
    }
}
