import QtQuick
import Ondrava.Settings

MemoriesScreen {
    required property SettingsScreens screens
    model: screens.memories()
}
