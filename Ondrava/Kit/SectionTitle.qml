import QtQuick
import Ondrava.Kit

// A section heading with an optional trailing text button or plus button.
Item {
    id: root

    property string text
    property var action: undefined    // title of a trailing text button
    property var actionId: undefined
    property var plus: undefined      // accessibility label of a plus button (wins over action)
    signal triggered()

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 40
    implicitHeight: Math.max(heading.implicitHeight, 17) + 38

    Text {
        id: heading
        x: 20; y: 28
        text: root.text
        font.pixelSize: Theme.small.pixelSize
        font.weight: Theme.small.weight
        font.letterSpacing: 0.4
        color: Theme.inkTertiary
    }
    Row {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: heading.verticalCenter
        // Made only for a section that has one (a zero-sized loader takes no place in the row).
        Loader {
            active: typeof root.plus === "string"
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: IconButton {
                objectName: typeof root.actionId === "string" ? root.actionId : "section-plus"
                icon: "plus"
                label: typeof root.plus === "string" ? root.plus : ""
                tint: Theme.accent
                size: 17
                onClicked: root.triggered()
                // negative padding: the 44-point button overhangs the row
                transform: Translate { x: 12 }
            }
        }
        Text {
            visible: typeof root.plus !== "string" && typeof root.action === "string"
            objectName: typeof root.actionId === "string" ? root.actionId : ""
            text: typeof root.action === "string" ? root.action : ""
            font: Theme.caption
            color: Theme.accent
            Accessible.ignored: !visible
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: if (visible) root.triggered()
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.triggered()
            }
        }
    }
}
