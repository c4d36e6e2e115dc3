import QtQuick
import Ondrava.Kit

// A coloured circle.
Rectangle {
    property real size: 8
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.accent
}
