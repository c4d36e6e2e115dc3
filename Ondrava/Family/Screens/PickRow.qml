import QtQuick
import Ondrava.Kit
import Ondrava.Family

// A row that can be ticked, with the me-tag on the user's own.
ListRow {
    id: root

    property bool checked: false
    property bool me: false

    tappable: true
    Accessible.selected: checked
    trailingContent: Component {
        Row {
            spacing: 8
            MeTag { visible: root.me; anchors.verticalCenter: parent.verticalCenter }
            SymbolImage {
                objectName: root.checked ? "pick-checked" : "pick-unchecked"
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.checked ? "checkmark.circle.fill" : "circle"
                color: root.checked ? Theme.accent : Theme.inkTertiary
            }
        }
    }
}
