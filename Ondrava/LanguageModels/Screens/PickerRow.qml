import QtQuick
import Ondrava.Kit

// One row of a service or model picker: title, optional hint, a check mark when selected.
Item {
    id: root

    property string title
    property string hint
    property bool selected: false
    property string identifier
    signal action()

    objectName: identifier
    width: parent ? parent.width : implicitWidth
    implicitWidth: 240
    implicitHeight: Math.max(44, texts.implicitHeight + 16)
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: selected
    Accessible.checked: selected
    Accessible.onPressAction: action()

    HoverHighlight { hovered: mouse.containsMouse; radius: 10; fillOpacity: 0.05 }
    Row {
        x: 4
        width: root.width - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Column {
            id: texts
            width: parent.width - 30
            spacing: 2
            Text {
                width: parent.width
                text: root.title
                font.pixelSize: 15
                color: root.selected ? Theme.accent : Theme.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                visible: root.hint !== ""
                width: parent.width
                text: root.hint
                font.pixelSize: 13
                color: Theme.inkTertiary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        SymbolImage {
            visible: root.selected
            width: 14; height: 14
            anchors.verticalCenter: parent.verticalCenter
            symbol: "checkmark"
            color: Theme.accent
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.action()
    }
}
