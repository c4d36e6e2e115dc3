import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A switch row of settings screens; only the switch reacts to clicks.
ListRow {
    id: root

    property bool isOn: false
    signal toggled(bool on)

    chevron: false
    trailingContent: Component {
        Switch {
            objectName: "toggle-switch"
            checked: root.isOn
            palette.highlight: Theme.accent
            Accessible.name: root.title
            onToggled: {
                root.isOn = checked
                root.toggled(checked)
            }
        }
    }
}
