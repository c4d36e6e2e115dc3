import QtQuick
import Ondrava.Settings

PushScreen {
    required property QtObject main
    model: main.settingsScreens.push()
    settings: main.preferences
}
