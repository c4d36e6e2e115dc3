import QtQuick
import Ondrava.Settings

AuditScreen {
    required property QtObject main
    model: main.settingsScreens.audit()
}
