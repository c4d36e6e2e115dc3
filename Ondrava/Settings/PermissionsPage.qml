import QtQuick
import Ondrava.Settings

PermissionsScreen {
    required property SettingsScreens screens
    model: screens.permissions()
}
