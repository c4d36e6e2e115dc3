import QtQuick
import Ondrava.Settings

// `settings` (the user's preferences) goes to the screen itself.
PushScreen {
    required property SettingsScreens screens
    model: screens.push()
}
