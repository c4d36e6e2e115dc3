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
    readonly property bool washed: !prominent && tintOpacity > 0

    // The wash and the flat part are made the first time this glass needs them: most glass
    // never does, and every glass is made with its screen.
    property Item wash: null
    property Item slice: null
    onWashedChanged: makeParts()
    onFlatChanged: makeParts()
    Component.onCompleted: makeParts()

    function makeParts() {
        // Children of the fill, so that they draw above it and below what the glass holds.
        if (washed && !wash)
            wash = washPart.createObject(fill)
        if (flat && !slice)
            slice = slicePart.createObject(fill)
    }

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
        id: fill
        anchors.fill: parent
        radius: root.radius
        // Clear while flat (a clear rectangle draws nothing); its flat part draws instead.
        color: root.flat ? "transparent" : root.prominent ? root.tint : Theme.glassFill
        border.width: root.flat ? 0 : 1
        border.color: root.prominent ? Qt.lighter(root.tint, 1.15) : Theme.glassRim
    }
    Component {
        id: washPart
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: root.tint
            opacity: root.prominent ? 0 : root.tintOpacity
        }
    }
    Component {
        id: slicePart
        GlassSlice {
            anchors.fill: parent
            visible: root.flat
            shadowColor: Theme.glassShadow
            fillColor: Theme.glassFill
            rimColor: Theme.glassRim
        }
    }
}
