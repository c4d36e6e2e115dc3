import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The appearance choice: follow the system, always light or always dark. Choosing stores the
// setting; the application applies it to every window at once.
Item {
    id: root

    required property UserPreferences settings

    width: parent ? parent.width : implicitWidth
    implicitWidth: picker.implicitWidth + 24
    implicitHeight: picker.implicitHeight + 24

    Segmented {
        id: picker
        objectName: "appearance-picker"
        x: 12
        y: 12
        width: root.width - 24
        Accessible.role: Accessible.PageTabList
        Accessible.ignored: !visible
        Accessible.name: qsTr("外观")
        options: [
            { value: "system", label: qsTr("跟随系统") },
            { value: "light", label: qsTr("浅色") },
            { value: "dark", label: qsTr("深色") }
        ]
        selected: root.settings.appearance
        onSelect: value => root.settings.appearance = value
    }
}
