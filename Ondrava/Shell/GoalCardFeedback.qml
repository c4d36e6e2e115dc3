import QtQuick
import Ondrava.Kit

// A goal card's press spring and brightness (as PressStyle gives them), made at the card's
// first pointer contact: clear and unpressed when made, so that a first hover fades in and a
// first press springs like every later one.
Rectangle {
    required property MouseArea card
    property bool made: false
    Component.onCompleted: made = true

    property real pressScale: made && card.pressed ? 0.97 : 1
    Behavior on pressScale { SpringAnimation { spring: 7; damping: 0.45; epsilon: 0.002 } }

    // Brightness: +0.05 in the dark scheme, −0.03 in the light one.
    z: 10
    anchors.fill: parent
    radius: 22
    color: Theme.dark ? "white" : "black"
    opacity: made && card.containsMouse && !card.pressed ? (Theme.dark ? 0.05 : 0.03) : 0
    Behavior on opacity { NumberAnimation { duration: Theme.hoverDuration; easing.type: Easing.OutQuad } }
}
