import QtQuick
import Ondrava.Kit

// The tinted backdrop of floating surfaces: a rounded shape with a faint inner rim.
Rectangle {
    radius: 26
    color: Theme.dark ? Qt.rgba(0.11, 0.11, 0.11, 0.90) : Qt.rgba(0.985, 0.985, 0.985, 0.93)
    border.width: 1
    border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, Theme.dark ? 0.14 : 0.08)
}
