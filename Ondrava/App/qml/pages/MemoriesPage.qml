import QtQuick
import Ondrava.Settings

MemoriesScreen {
    required property QtObject main
    model: main.settingsScreens.memories()
}
