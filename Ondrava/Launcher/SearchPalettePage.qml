import QtQuick
import Ondrava.Shell

// The global search as the main window's sheet; `model` goes to the view itself.
GlobalSearchView {
    required property SidebarNavigation sidebarNavigation
    implicitWidth: 600
    implicitHeight: 460
    onCloseRequested: sidebarNavigation.searching = false
}
