import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The compact capsule button of the desk tools' toolbars.
Item {
    id: root

    property string title
    property string icon: ""
    property bool prominent: false
    property var help: undefined
    signal clicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: mouse.containsMouse
    ToolTip.text: typeof help === "string" ? help : title
    ToolTip.delay: 600

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.prominent ? Theme.accent : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.07)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolImage {
            visible: root.icon !== ""
            width: 11; height: 11
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.icon
            color: label.color
        }
        Text { id: label; text: root.title; font: Theme.caption; color: root.prominent ? Theme.onAccent : Theme.ink }
    }
    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: root.clicked() }
}
