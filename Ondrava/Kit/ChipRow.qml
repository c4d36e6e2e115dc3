import QtQuick
import Ondrava.Kit

// A single-choice row of chips that scrolls sideways. Options are { value, label }.
Flickable {
    id: root

    property var options: []
    property var selected: undefined
    signal select(var value)

    width: parent ? parent.width : implicitWidth
    implicitHeight: row.implicitHeight
    implicitWidth: row.implicitWidth
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    // Glass and press scaling may spill out; chips scrolled away are cut at the sides.
    clip: false

    Row {
        id: row
        spacing: 8
        Repeater {
            model: root.options
            Chip {
                required property var modelData
                text: modelData.label
                selected: root.selected !== undefined && root.selected !== null && root.selected === modelData.value
                onClicked: root.select(modelData.value)
            }
        }
    }
}
