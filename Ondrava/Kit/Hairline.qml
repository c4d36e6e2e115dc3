import QtQuick
import Ondrava.Kit

// A one-point separator with a leading inset.
Item {
    property real inset: 0
    width: parent ? parent.width : 0
    implicitHeight: 1
    Rectangle {
        x: parent.inset
        width: parent.width - parent.inset
        height: 1
        color: Theme.line
    }
}
