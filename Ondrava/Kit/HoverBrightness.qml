import QtQuick
import Ondrava.Kit

// Lightens (dark scheme, +0.06) or darkens (light scheme, −0.04) a control under the pointer.
// Place it last among the control's children.
Rectangle {
    property bool hovered: false
    anchors.fill: parent
    radius: height / 2
    color: Theme.dark ? "white" : "black"
    opacity: hovered && enabled ? (Theme.dark ? 0.06 : 0.04) : 0
    Behavior on opacity { NumberAnimation { duration: Theme.hoverDuration; easing.type: Easing.OutQuad } }
}
