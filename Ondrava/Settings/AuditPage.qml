import QtQuick
import Ondrava.Settings

AuditScreen {
    required property SettingsScreens screens
    model: screens.audit()
}
