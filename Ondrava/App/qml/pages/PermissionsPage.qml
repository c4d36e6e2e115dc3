import QtQuick
import Ondrava.Settings

PermissionsScreen {
    required property QtObject main
    model: main.settingsScreens.permissions()
}
