import QtQuick
import QtQuick.Window
import Ondrava.Kit
import Ondrava.Shell

// The permissions in a window of their own; closing only hides it.
Window {
    id: win
    objectName: "mac-permissions-window"

    required property PermissionsMonitor monitor

    title: qsTr("桌面权限")
    width: 540
    height: 640
    minimumWidth: 540
    maximumWidth: 540
    minimumHeight: 320
    color: Theme.canvas

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: view.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        PermissionsView {
            id: view
            monitor: win.monitor
            onDone: win.close()
        }
    }
}
