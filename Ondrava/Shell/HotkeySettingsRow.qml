import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell

// The settings row that opens the hotkey sheet.
Item {
    id: root
    objectName: "hotkey-settings"

    property bool open: false
    // The application's key grabs (HotkeyState); none: the sheet's own, which registers nothing.
    property HotkeyState hotkeys: null
    readonly property HotkeySettingsModel model: HotkeySettingsModel { state: root.hotkeys }

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    ListRow {
        id: row
        width: parent.width
        title: qsTr("快捷键")
        subtitle: qsTr("应用启动器、全局搜索、日历、剪贴板等 %1 个功能").arg(root.model.featureCount)
        chevron: true
        tappable: true
        onTap: root.open = true
    }

    Popup {
        objectName: "hotkey-sheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        dim: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: root.open
        onClosed: root.open = false
        background: Rectangle { radius: 22; color: Theme.canvas; border.color: Theme.line }
        contentItem: Loader {
            active: root.open
            sourceComponent: HotkeySettingsView {
                model: root.model
                onDone: root.open = false
            }
        }
    }
}
