import QtQuick
import Ondrava.Launcher

GlobalSearchView {
    required property QtObject main
    implicitWidth: 600
    implicitHeight: 460
    model: main.globalSearch
    onCloseRequested: main.sidebarNavigation.searching = false
}
