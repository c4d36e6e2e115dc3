import QtQuick
import Ondrava.Kit

// A button body that shrinks while pressed and shifts its brightness under the pointer.
// The content goes inside; `clicked` runs on a click.
Item {
    id: root

    property real pressScale: 0.95
    // False leaves the body a plain container: its own controls take the clicks.
    property bool pressable: true
    // Rounding of the brightness wash, to follow the content's shape.
    property real brightnessRadius: 0
    property alias hoverEnabled: mouse.hoverEnabled
    // Hit shape: null takes the whole rectangle.
    property alias containmentMask: mouse.containmentMask
    readonly property bool hovering: mouse.containsMouse
    readonly property bool pressed: mouse.pressed
    default property alias content: body.data

    signal clicked()

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    activeFocusOnTab: enabled && pressable
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (enabled && pressable) clicked()
    Keys.onSpacePressed: if (enabled && pressable) clicked()

    // The brightness wash is made at the first pointer contact: most bodies on a screen are
    // never under the pointer, and every one is made with its screen.
    property Item brightness: null
    function makeBrightness() {
        if (!brightness)
            brightness = brightnessPart.createObject(body)
    }

    Item {
        id: body
        anchors.fill: parent
        scale: mouse.pressed ? root.pressScale : 1
        Behavior on scale { SpringAnimation { spring: 7; damping: 0.45; epsilon: 0.002 } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled && root.pressable
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
        onContainsMouseChanged: root.makeBrightness()
        onPressedChanged: root.makeBrightness()
    }
    Component {
        id: brightnessPart
        Rectangle {
            // Brightness: +0.05 in the dark scheme, −0.03 in the light one; clear when made,
            // so that the first hover fades in like every later one.
            property bool made: false
            Component.onCompleted: made = true
            z: 10
            anchors.fill: parent
            radius: root.brightnessRadius
            color: Theme.dark ? "white" : "black"
            opacity: made && mouse.containsMouse && mouse.enabled && !mouse.pressed ? (Theme.dark ? 0.05 : 0.03) : 0
            Behavior on opacity { NumberAnimation { duration: Theme.hoverDuration; easing.type: Easing.OutQuad } }
        }
    }
}
