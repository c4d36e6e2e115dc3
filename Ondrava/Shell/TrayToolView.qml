import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The tray dashboard as a floating tool panel, for when the tray icon cannot be reached.
Item {
    id: root
    objectName: "menubar-tool"

    property TrayDashboardContent content: null
    property bool floating: false
    signal closeRequested()

    implicitWidth: 340
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    function focusDashboard() { if (loader.item) loader.item.forceActiveFocus() }

    Rectangle {
        anchors.fill: parent
        radius: root.floating ? 14 : 0
        color: Theme.surface
        border.color: Theme.line
    }
    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: loader.item ? loader.item.implicitHeight : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Loader {
            id: loader
            active: root.content !== null
            focus: true
            sourceComponent: TrayDashboard {
                content: root.content
                focus: true
            }
        }
    }
}
