import QtQuick
import Ondrava.Kit

// A small coloured label.
Rectangle {
    property string text
    property color tagColor: Theme.accent

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 6
    color: Qt.rgba(tagColor.r, tagColor.g, tagColor.b, 0.1)
    Text { id: label; anchors.centerIn: parent; text: parent.text; font: Theme.small; color: parent.tagColor }
}
