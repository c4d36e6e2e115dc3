import QtQuick
import Ondrava.Kit

// A start card of the welcome flow: symbol, title over subtitle and a chevron on glass.
Item {
    id: root

    property string title
    property string subtitle
    property string symbol
    signal clicked()

    width: parent ? parent.width : implicitWidth
    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.clicked()

    Glass { anchors.fill: parent; radius: 18 }
    Row {
        id: content
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        Item {
            width: 28; height: 20
            anchors.verticalCenter: parent.verticalCenter
            SymbolImage {
                anchors.centerIn: parent
                width: 20; height: 20
                symbol: root.symbol
                color: Theme.accent
            }
        }
        Column {
            width: parent.width - 28 - 13 - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: root.title
                font: Theme.bodyMedium
                color: Theme.ink
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.subtitle
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            symbol: "chevron.right"
            color: Theme.inkTertiary
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
