import QtQuick
import Ondrava.Settings

PersonaScreen {
    required property QtObject main
    model: main.settingsScreens.persona()
}
