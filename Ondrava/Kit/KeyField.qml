import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// A labelled entry for a secret, hidden until the user asks to see it. `text` belongs to the
// caller, which takes each edit through `edited`.
Column {
    id: root

    property string label
    property string text
    property string placeholder
    property bool show: false
    signal edited(string text)

    spacing: 6
    width: parent ? parent.width : implicitWidth

    Text {
        text: root.label
        font.pixelSize: 13
        color: Theme.inkSecondary
    }
    Item {
        id: box
        width: root.width
        height: Math.max(entry.implicitHeight, 22) + 24

        Glass { anchors.fill: parent; radius: 14 }
        TextField {
            id: entry
            objectName: "field-" + root.label
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: box.width - 14 - 2 - eye.width - 4
            padding: 0
            background: null
            text: root.text
            placeholderText: root.placeholder
            placeholderTextColor: Theme.inkTertiary
            echoMode: root.show ? TextInput.Normal : TextInput.Password
            font.pixelSize: 15
            color: Theme.ink
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: root.label
            onTextEdited: root.edited(text)
        }
        IconButton {
            id: eye
            objectName: "key-visibility"
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            icon: root.show ? "eye.slash" : "eye"
            label: root.show ? qsTr("隐藏") : qsTr("显示")
            tint: Theme.inkSecondary
            size: 16
            onClicked: root.show = !root.show
        }
    }
}
