import QtQuick
import Ondrava.Settings

PersonaScreen {
    required property SettingsScreens screens
    model: screens.persona()
}
