import QtQuick
import Ondrava.Kit

// The small heading over a group of form fields; it pulls the next group up a little.
Item {
    id: root

    property string text

    width: parent ? parent.width : implicitWidth
    implicitHeight: label.implicitHeight + 14 - 4
    Accessible.ignored: !visible
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Text {
        id: label
        y: 14
        text: root.text
        font.pixelSize: 11
        font.weight: Font.Medium
        font.letterSpacing: 0.4
        color: Theme.inkTertiary
    }
}
