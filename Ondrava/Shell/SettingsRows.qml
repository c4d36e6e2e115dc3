import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The desktop rows of the settings: start at login, then the assist rows (the appearance first when asked).
Column {
    id: root
    objectName: "mac-settings-rows"

    required property SettingsModel model
    required property AssistSettingsModel assist
    required property PermissionsMonitor monitor
    // Only a host without an appearance row of its own passes this; the settings home leaves it
    // null because its general group already shows that row.
    property UserPreferences settings: null
    property DownloadsWatcher downloads: null

    width: parent ? parent.width : implicitWidth

    Loader {
        width: parent.width
        active: root.settings !== null
        visible: active
        sourceComponent: AppearanceRow { settings: root.settings }
    }
    Hairline { inset: 20; visible: root.settings !== null }

    ToggleRow {
        id: loginItem
        objectName: "login-item-toggle"
        title: qsTr("登录时启动")
        subtitle: qsTr("开机后自动在后台运行，按时提醒、保持同步")
        isOn: root.model.loginItem
        onToggled: on => {
            root.model.loginItem = on
            // A refused change shows the real state again.
            loginItem.isOn = Qt.binding(() => root.model.loginItem)
        }
    }
    Hairline { inset: 20 }
    HotkeySettingsRow { hotkeys: root.assist.hotkeys }
    Hairline { inset: 20 }
    Loader {
        width: parent.width
        active: root.downloads !== null
        visible: active
        sourceComponent: DownloadsFilingRow { watcher: root.downloads }
    }
    Hairline { inset: 20; visible: root.downloads !== null }
    AssistSettingsRows {
        model: root.assist
        monitor: root.monitor
    }
}
