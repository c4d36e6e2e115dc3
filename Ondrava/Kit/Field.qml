import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A caption over a glass text box: one line, several lines (2 to 8) or a masked secret.
Column {
    id: root

    property var label: undefined
    property string text
    property string placeholder
    property bool multiline: false
    property string keyboard: "standard"   // a hint only; every kind gives the same field
    property font font: Theme.body
    property bool secure: false
    readonly property Item input: scroller.used ? area : line
    // Enter in a one-line field.
    signal accepted()

    spacing: 6
    width: parent ? parent.width : implicitWidth

    Text {
        visible: typeof root.label === "string"
        text: typeof root.label === "string" ? root.label : ""
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Item {
        id: box
        objectName: typeof root.label === "string" ? "field-" + root.label : ""
        width: root.width
        height: (scroller.used ? scroller.height : line.implicitHeight) + 24
        Accessible.ignored: !visible
        Accessible.name: typeof root.label === "string" ? root.label : root.placeholder

        Glass { anchors.fill: parent; radius: 14 }
        TextField {
            id: line
            visible: !scroller.used
            x: 14; y: 12
            width: box.width - 28
            padding: 0
            background: null
            text: scroller.used ? "" : root.text
            placeholderText: root.placeholder
            placeholderTextColor: Theme.inkTertiary
            echoMode: root.secure ? TextInput.Password : TextInput.Normal
            font: root.font
            color: Theme.ink
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            onTextEdited: root.text = text
            onAccepted: root.accepted()
        }
        // Each box holds the text only while it shows: a hidden one would lay the text out again
        // at every key. This one shows for several lines, unless they are secret.
        ScrollView {
            id: scroller
            readonly property bool used: root.multiline && !root.secure
            visible: used
            x: 14; y: 12
            width: box.width - 28
            readonly property real lineHeight: fontInfo.height
            height: Math.min(Math.max(area.implicitHeight, 2 * lineHeight), 8 * lineHeight)
            TextArea {
                id: area
                padding: 0
                background: null
                wrapMode: TextEdit.Wrap
                text: scroller.used ? root.text : ""
                placeholderText: root.placeholder
                placeholderTextColor: Theme.inkTertiary
                font: root.font
                color: Theme.ink
                selectionColor: Theme.accent
                selectedTextColor: Theme.onAccent
                onTextChanged: if (scroller.used && text !== root.text) root.text = text
            }
            FontMetrics { id: fontInfo; font: root.font }
        }
        // A press anywhere in the box, also in its padding or below the last line, gives the
        // text the keyboard and puts the cursor at the nearest place; the text then handles
        // the press itself (selection, dragging).
        MouseArea {
            anchors.fill: parent
            z: 1
            cursorShape: Qt.IBeamCursor
            onPressed: (mouse) => {
                const input = root.input
                if (!input.activeFocus)
                    input.forceActiveFocus(Qt.MouseFocusReason)
                const at = mapToItem(input, mouse.x, mouse.y)
                input.cursorPosition = input.positionAt(at.x, at.y)
                mouse.accepted = false
            }
        }
    }
}
