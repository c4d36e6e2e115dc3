import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The closed box of the date, time and lunar fields: a caption over a glass box that
// shows the value, with "清除" while a value can be cleared.
Column {
    id: root

    property string label
    property string valueText
    property bool valueSet: false
    property bool clearable: false
    property alias boxName: box.objectName
    signal open()
    signal clear()

    spacing: 6
    width: parent ? parent.width : implicitWidth

    Text { text: root.label; font: Theme.caption; color: Theme.inkSecondary }
    Item {
        id: box
        width: root.width
        height: Math.max(valueLabel.implicitHeight, clearButton.implicitHeight) + 24
        Accessible.ignored: !visible
        Accessible.role: Accessible.Button
        Accessible.name: root.label + " " + root.valueText
        Accessible.onPressAction: root.open()

        Glass { anchors.fill: parent; radius: 14 }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.open()
        }
        Text {
            id: valueLabel
            objectName: "field-value"
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: root.valueText
            font: Theme.body
            color: root.valueSet ? Theme.ink : Theme.inkTertiary
        }
        Button {
            id: clearButton
            objectName: "field-clear"
            visible: root.clearable
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            padding: 4
            contentItem: Text { text: qsTr("清除"); font: Theme.caption; color: Theme.inkSecondary }
            background: null
            onClicked: root.clear()
        }
    }
}
