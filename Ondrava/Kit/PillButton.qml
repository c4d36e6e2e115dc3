import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The capsule glass button of textual commands. `tapped` counts presses.
Item {
    id: root

    property string text
    property bool primary: true
    property bool danger: false
    property string icon: ""
    property bool full: false
    property int tapped: 0
    readonly property bool hovering: mouse.containsMouse
    signal clicked()

    implicitWidth: label.implicitWidth + 8 * 2 + 24
    implicitHeight: Math.max(32, label.implicitHeight) + 8
    width: full && parent ? parent.width : implicitWidth
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: enabled
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: press()

    function press() {
        if (!enabled)
            return
        tapped += 1
        clicked()
    }

    Glass {
        anchors.fill: parent
        radius: height / 2
        prominent: root.primary
        tint: root.primary ? (root.danger ? Theme.danger : Theme.accent) : "transparent"
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 6
        SymbolImage {
            visible: root.icon !== ""
            symbol: root.icon
            width: 15; height: 15
            anchors.verticalCenter: parent.verticalCenter
            color: title.color
        }
        Text {
            id: title
            objectName: "pill-title"
            text: root.text
            font: Theme.bodyMedium
            color: root.primary ? Theme.onAccent : (root.danger ? Theme.danger : Theme.ink)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    // The press shade and the hover wash are made at the first pointer contact: most buttons
    // on a screen are never touched, and each is a drawn rounded part.
    property Item feedback: null
    function makeFeedback() {
        if (!feedback)
            feedback = feedbackPart.createObject(root)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.press()
        onContainsMouseChanged: root.makeFeedback()
        onPressedChanged: root.makeFeedback()
    }
    Component {
        id: feedbackPart
        Item {
            id: feedback
            anchors.fill: parent
            // Clear when made, so that the first hover fades in like every later one.
            property bool made: false
            Component.onCompleted: made = true
            Rectangle {
                // the glass darkens a little while held
                anchors.fill: parent
                radius: height / 2
                color: "black"
                opacity: mouse.pressed ? 0.08 : 0
            }
            HoverBrightness { hovered: feedback.made && mouse.containsMouse; enabled: root.enabled }
        }
    }
    Keys.onReturnPressed: press()
    Keys.onSpacePressed: press()
}
