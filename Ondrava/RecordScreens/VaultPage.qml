import QtQuick
import Ondrava.RecordScreens

// Each page gets a view model of its own.
VaultScreen {
    required property RecordScreens screens
    model: screens.vault()
}
