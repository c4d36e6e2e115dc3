import QtQuick
import Ondrava.Settings

ProfileScreen {
    required property QtObject main
    model: main.settingsScreens.profile()
}
