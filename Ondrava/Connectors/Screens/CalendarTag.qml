import QtQuick
import Ondrava.Kit

// A day's status in the calendar's day panel: its text in the tag's colour on a capsule of
// that colour.
Rectangle {
    id: tag

    property string text
    property color tagColor: Theme.accent

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(tagColor.r, tagColor.g, tagColor.b, 0.1)

    Text {
        id: label
        anchors.centerIn: parent
        text: tag.text
        font.pixelSize: 13
        color: tag.tagColor
    }
}
