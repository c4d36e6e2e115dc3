import QtQuick
import Ondrava.Kit

// A segmented control whose selection capsule slides to the chosen segment.
Item {
    id: root

    property var options: []
    property var selected
    signal select(var value)

    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === selected)
                return i
        return -1
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: Math.max(6, options.length * 72 + 6)
    implicitHeight: options.length > 0 ? 13 + 16 + 6 + 4 : 6

    Glass { anchors.fill: parent; radius: height / 2 }
    Item {
        id: track
        anchors.fill: parent
        anchors.margins: 3
        readonly property real segmentWidth: root.options.length > 0 ? width / root.options.length : 0

        Rectangle {
            id: capsule
            visible: root.selectedIndex >= 0
            x: root.selectedIndex * track.segmentWidth
            width: track.segmentWidth
            height: track.height
            radius: height / 2
            color: Theme.raised
            opacity: 0.92
            Behavior on x { SpringAnimation { spring: 6; damping: 0.5; epsilon: 0.1 } }
            Rectangle {
                // the capsule's soft shadow
                z: -1
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.06)
            }
        }
        Row {
            Repeater {
                model: root.options
                Item {
                    required property var modelData
                    required property int index
                    width: track.segmentWidth
                    height: track.height
                    Accessible.ignored: !visible
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.selected: index === root.selectedIndex
                    Text {
                        anchors.centerIn: parent
                        text: modelData.label
                        font: Theme.caption
                        color: index === root.selectedIndex ? Theme.ink : Theme.inkSecondary
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.select(modelData.value)
                    }
                }
            }
        }
    }
}
