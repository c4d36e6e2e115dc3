import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The scrolling root screen of a tab, with a large title over the ambient backdrop.
Item {
    id: root

    property string title
    property var subtitle: undefined         // a string, or absent
    property Component actions: null
    // The cap on the width of the header and content: what the column says, none (-1) outside
    // a column that sets one.
    property real readableWidth: ColumnEnvironment.readableWidth
    // Room kept free at the right of the header for controls the window lays over it (the toolbar).
    property real trailingInset: 0
    default property alias content: body.data
    readonly property bool hasHeader: title !== "" || typeof subtitle === "string" || actions !== null
    readonly property real columnWidth: readableWidth >= 0 ? Math.min(width, readableWidth) : width
    // While the window lays its toolbar over the top, the content scrolls below that band and
    // never under the toolbar's buttons.
    readonly property real toolbarBand: trailingInset > 0 ? 48 : 0
    // The screen's scrolling, for what follows it (a long list's next page).
    readonly property Flickable scrollProxy: flick
    // Where the content starts in the scrolling's content, under the header.
    readonly property real contentTop: body.y

    AmbientBackground {}

    Flickable {
        id: flick
        objectName: "tab-scroll"
        anchors.fill: parent
        anchors.topMargin: root.toolbarBand
        // Only once scrolled: at the top nothing reaches above the band, and a clip draws the
        // content with pipelines of its own, which the screen's first frame would wait for.
        clip: root.toolbarBand > 0 && !atYBeginning
        contentWidth: width
        contentHeight: stack.height + Theme.toastClearance
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: stack
            width: root.columnWidth
            x: (root.width - width) / 2
            spacing: 0

            Item {
                // header, or a 12-point gap in its place
                width: parent.width
                height: root.hasHeader ? header.implicitHeight + header.y + 8 : 12
                Row {
                    id: header
                    visible: root.hasHeader
                    x: 20; y: root.toolbarBand > 0 ? 4 : 20
                    width: root.toolbarBand > 0 ? parent.width - 40
                                                : Math.min(parent.width - 40, root.width - root.trailingInset - stack.x - x)
                    spacing: 8
                    Column {
                        spacing: 2
                        width: header.width - (actionsLoader.item ? actionsLoader.width + header.spacing : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            visible: typeof root.subtitle === "string"
                            text: typeof root.subtitle === "string" ? root.subtitle : ""
                            font: Theme.caption
                            color: Theme.inkSecondary
                        }
                        Text {
                            objectName: "tab-title"
                            visible: root.title !== ""
                            text: root.title
                            font.pixelSize: Theme.largeTitle.pixelSize
                            font.weight: Theme.largeTitle.weight
                            font.letterSpacing: -0.3
                            color: Theme.ink
                        }
                    }
                    Loader {
                        id: actionsLoader
                        sourceComponent: root.actions
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Column {
                id: body
                width: parent.width
                spacing: 0
            }
        }
    }
}
