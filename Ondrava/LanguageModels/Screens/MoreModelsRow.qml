import QtQuick
import Ondrava.Kit

// Opens the full model list when there are too many models for chips.
Item {
    id: root

    property int count: 0
    signal action()

    objectName: "model-more"
    width: parent ? parent.width : implicitWidth
    implicitWidth: 240
    implicitHeight: row.implicitHeight + 24
    Accessible.role: Accessible.Button
    Accessible.ignored: !visible
    Accessible.name: qsTr("更多模型…")
    Accessible.onPressAction: action()

    Glass { anchors.fill: parent; radius: 14 }
    Row {
        id: row
        x: 14
        width: root.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            id: title
            text: qsTr("更多模型…")
            font.pixelSize: 15
            color: Theme.accent
        }
        Item { width: Math.max(8, row.width - title.width - number.width - chevron.width - 3 * row.spacing); height: 1 }
        Text {
            id: number
            anchors.verticalCenter: parent.verticalCenter
            text: String(root.count)
            font.pixelSize: 13
            color: Theme.inkTertiary
        }
        SymbolImage {
            id: chevron
            width: 12; height: 12
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.right"
            color: Theme.inkSecondary
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.action()
    }
}
