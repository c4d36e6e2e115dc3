import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A screen with a fixed 48-point header bar, a scroll area and an optional bottom bar.
Item {
    id: root

    property string title
    property Component actions: null
    property Component bottomBar: null
    property string scrollId: ""
    property bool isColumnRoot: false
    // The cap on the width of header, content and bottom bar: what the column says, none (-1)
    // outside a column that sets one.
    property real readableWidth: ColumnEnvironment.readableWidth
    // Room kept free at the right of the header for controls the window lays over it (the toolbar).
    property real trailingInset: 0
    default property alias content: body.data
    // Content scrolls the screen through this, e.g. back to the top when the item changes.
    readonly property Flickable detailScrollProxy: flick
    readonly property real columnWidth: readableWidth >= 0 ? Math.min(width, readableWidth) : width

    signal dismiss()

    AmbientBackground {}

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            id: headerBar
            width: parent.width
            height: 48
            Row {
                width: root.columnWidth - 36
                x: (root.width - root.columnWidth) / 2 + 18
                height: parent.height
                spacing: 10

                BackButton {
                    visible: !root.isColumnRoot
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.dismiss()
                }
                Text {
                    objectName: "screen-title"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: root.isColumnRoot ? 2 : 0
                    text: root.title
                    font: root.isColumnRoot ? Theme.title : Theme.headline
                    color: Theme.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    width: Math.min(implicitWidth, parent.width - (actionsLoader.item ? actionsLoader.width : 0) - 50)
                }
            }
            Loader {
                id: actionsLoader
                sourceComponent: root.actions
                anchors.verticalCenter: parent.verticalCenter
                x: Math.min((root.width + root.columnWidth) / 2 - 18, root.width - root.trailingInset) - width
            }
        }

        Flickable {
            id: flick
            objectName: root.scrollId
            width: parent.width
            height: parent.height - headerBar.height - bottomLoader.height
            contentWidth: width
            contentHeight: body.height + Theme.toastClearance
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: body
                width: root.columnWidth
                x: (root.width - width) / 2
                spacing: 0
            }
        }

        Loader {
            id: bottomLoader
            sourceComponent: root.bottomBar
            width: root.columnWidth
            x: (root.width - width) / 2
        }
    }
}
