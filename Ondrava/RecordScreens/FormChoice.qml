import QtQuick
import Ondrava.Kit

// Chips over a fixed list of values with "不填" first; a stored value outside the list stays
// shown and selected. Tapping a chip sets the value; nothing is deselected.
Column {
    id: root

    property string label
    property var values: []
    property string value

    readonly property var options: {
        const list = [""].concat(values)
        if (value !== "" && values.indexOf(value) < 0)
            list.push(value)
        return list
    }

    spacing: 8
    width: parent ? parent.width : implicitWidth

    Text { text: root.label; font: Theme.caption; color: Theme.inkSecondary }
    FlowLayout {
        width: root.width
        spacing: 8
        Repeater {
            model: root.options
            Chip {
                required property string modelData
                objectName: "choice-" + root.label + "-" + (modelData === "" ? "none" : modelData)
                text: modelData === "" ? qsTr("不填") : qsTranslate("FormChoice", modelData)
                selected: modelData === root.value
                onClicked: root.value = modelData
            }
        }
    }
}
