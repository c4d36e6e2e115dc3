import QtQuick
import Ondrava.ComputerUse
import Ondrava.Settings

// The settings home: the sidebar entry (a column root) and the route of the same name. Its rows'
// models (settings, desktop, assist, monitor, downloads, syncServices) go to the screen itself.
SettingsHomeScreen {
    id: page
    required property SettingsScreens screens
    // The computer-use agent's settings row; absent where the window has none.
    required property ComputerUseSettings computerUse
    model: screens.home()
    extraDesktopRows: computerUse ? computerUseRows : null

    Component {
        id: computerUseRows
        ComputerUseSettingsRows { model: page.computerUse }
    }
}
