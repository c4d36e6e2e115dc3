import QtQuick
import Ondrava.Kit

// A labelled single-choice chip picker bound to `selection`, wrapping over lines.
Column {
    id: root

    property string label
    property var options: []
    property var selection
    // value → icon spec, or null for none
    property var icon: function(value) { return null }

    spacing: 8
    width: parent ? parent.width : implicitWidth

    Text { text: root.label; font: Theme.caption; color: Theme.inkSecondary }
    FlowLayout {
        width: root.width
        spacing: 8
        Repeater {
            model: root.options
            Chip {
                required property var modelData
                objectName: "option-" + root.label + "-" + modelData.label
                text: modelData.label
                selected: root.selection === modelData.value
                icon: root.icon(modelData.value) || undefined
                onClicked: root.selection = modelData.value
            }
        }
    }
}
