import QtQuick
import Ondrava.Settings

ProfileScreen {
    required property SettingsScreens screens
    model: screens.profile()
}
