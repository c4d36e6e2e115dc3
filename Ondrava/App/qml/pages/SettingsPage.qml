import QtQuick
import Ondrava.Settings
import Ondrava.ComputerUse

// The settings home: the sidebar entry (a column root) and the route of the same name.
SettingsHomeScreen {
    id: page
    required property QtObject main
    model: main.settingsScreens.home()
    settings: main.preferences
    desktop: main.desktopSettings
    assist: main.assistSettings
    monitor: main.permissionsMonitor
    downloads: main.downloadsWatcher
    extraDesktopRows: main.computerUse ? computerUseRows : null
    syncServices: main.syncScreens

    // The computer-use agent's settings row.
    Component {
        id: computerUseRows
        ComputerUseSettingsRows { model: page.main.computerUse }
    }
}
