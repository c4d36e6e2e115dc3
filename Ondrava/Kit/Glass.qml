import QtQuick
import Ondrava.Kit

// The glass material: a translucent panel over the backdrop with a light rim and a soft
// shadow; `tint` washes it with a colour (accent glass).
Item {
    id: root

    property real radius: 22
    property color tint: "transparent"
    property real tintOpacity: 0.0
    property bool prominent: false   // fully tinted glass (prominent buttons)
    // Square and untinted, the same pixels come from one drawn part (see GlassSlice).
    readonly property bool flat: radius === 0 && !prominent && tintOpacity === 0

    Rectangle {
        // soft drop shadow
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: root.radius
        color: Theme.glassShadow
        visible: !root.prominent && !root.flat
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.prominent ? root.tint : Theme.glassFill
        border.width: 1
        border.color: root.prominent ? Qt.lighter(root.tint, 1.15) : Theme.glassRim
        visible: !root.flat
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.tint
        opacity: root.prominent ? 0 : root.tintOpacity
    }
    GlassSlice {
        anchors.fill: parent
        visible: root.flat
        shadowColor: Theme.glassShadow
        fillColor: Theme.glassFill
        rimColor: Theme.glassRim
    }
}
