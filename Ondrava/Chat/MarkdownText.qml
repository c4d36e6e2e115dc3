import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// A reply drawn from Markdown. Rows come from MarkdownDocument, which only touches the
// rows that changed while a reply streams in. Inside a scrolling view only the rows near
// what is on screen exist, so a reply of any length costs what one screen of it does.
Item {
    id: root
    property string text
    property color color: Theme.ink

    // The nearest scrolling ancestor, found once the text is placed.
    property Flickable viewport: null
    // The part of this text, in its own coordinates, whose rows are kept.
    property real windowTop: 0
    property real windowHeight: 0

    width: parent ? parent.width : implicitWidth
    implicitHeight: view.contentHeight
    height: implicitHeight

    function findViewport() {
        for (let p = root.parent; p; p = p.parent) {
            if (p.flickableDirection !== undefined && p.contentItem !== undefined) {
                viewport = p
                break
            }
        }
        updateWindow()
    }

    function updateWindow() {
        if (!viewport) {
            windowTop = 0
            windowHeight = height
            return
        }
        const top = root.mapToItem(viewport, 0, 0).y
        const margin = viewport.height
        const from = Math.max(0, Math.min(height, -top - margin))
        const to = Math.max(from, Math.min(height, -top + viewport.height + margin))
        windowTop = from
        windowHeight = to - from
    }

    Component.onCompleted: findViewport()
    onParentChanged: findViewport()
    onHeightChanged: updateWindow()
    onYChanged: updateWindow()

    Connections {
        target: root.viewport
        function onContentYChanged() { root.updateWindow() }
        function onHeightChanged() { root.updateWindow() }
        function onContentHeightChanged() { root.updateWindow() }
    }

    MarkdownDocument { id: doc; text: root.text }

    ListView {
        id: view
        objectName: "markdown-rows"
        y: root.viewport ? root.windowTop : 0
        width: root.width
        height: root.viewport ? Math.max(1, root.windowHeight) : contentHeight
        contentY: originY + (root.viewport ? root.windowTop : 0)
        interactive: false
        currentIndex: -1
        model: doc
        // Rows are few and short on screen; keeping some beyond the window saves re-layout
        // while scrolling.
        cacheBuffer: 400
        delegate: Item {
            id: row
            required property string kind
            required property string html
            required property int level
            required property int indent
            required property int quote
            required property string marker
            required property string markerKind
            required property int markerWidth
            required property bool checked
            required property var header
            required property var rows
            required property var align
            required property int spacing
            required property int part

            readonly property real leftInset: quote * 16 + indent * 20
            readonly property color ink: quote > 0 ? Theme.inkSecondary : root.color

            width: root.width
            height: loader.height + spacing

            Repeater {
                model: row.quote
                Rectangle {
                    required property int index
                    x: index * 16
                    y: 0
                    width: 3
                    height: row.height
                    color: Theme.hairline
                }
            }

            Loader {
                id: loader
                x: row.leftInset
                y: row.spacing
                width: row.width - row.leftInset
                sourceComponent: row.kind === "code" ? codeBlock
                               : row.kind === "rule" ? ruleLine
                               : row.kind === "table" ? tableBlock
                               : row.kind === "item" ? itemRow
                               : textBlock
            }

            Component {
                id: textBlock
                RichLine {
                    html: row.html
                    color: row.ink
                    font: row.kind === "heading" ? (row.level <= 2 ? Theme.headline : Theme.bodyMedium) : Theme.body
                }
            }

            Component {
                id: ruleLine
                Item {
                    height: 9
                    Hairline { anchors.verticalCenter: parent.verticalCenter; width: parent.width }
                }
            }

            Component {
                id: itemRow
                Row {
                    Item {
                        width: row.markerWidth
                        height: markerText.height
                        Text {
                            id: markerText
                            visible: row.markerKind !== "continuation"
                            text: row.markerKind === "task" ? (row.checked ? "☑" : "☐") : row.marker
                            color: row.markerKind === "task" ? (row.checked ? Theme.accent : Theme.inkFaint) : Theme.inkSecondary
                            font: Theme.body
                            Accessible.name: row.markerKind === "task" ? (row.checked ? qsTr("已完成") : qsTr("未完成")) : text
                        }
                    }
                    RichLine {
                        width: loader.width - row.markerWidth
                        html: row.html
                        color: row.markerKind === "task" && row.checked ? Theme.inkSecondary : row.ink
                        font: Theme.body
                    }
                }
            }

            Component {
                id: codeBlock
                Rectangle {
                    color: Theme.surfaceSunken
                    // A long block comes in several rows that join without a seam.
                    radius: row.part === 0 ? 10 : 0
                    height: codeText.height + (row.part === 0 ? 24 : row.part === 2 ? 0 : 12)
                    Flickable {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.topMargin: row.part === 0 || row.part === 1 ? 12 : 0
                        anchors.bottomMargin: row.part === 0 || row.part === 3 ? 12 : 0
                        contentWidth: codeText.width
                        contentHeight: codeText.height
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        TextEdit {
                            id: codeText
                            text: row.html
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            font.family: Theme.monospaceFamily
                            font.pixelSize: 13
                            color: row.ink
                        }
                    }
                }
            }

            Component {
                id: tableBlock
                Flickable {
                    objectName: "markdown-table"
                    height: grid.height + (grid.width > width ? 2 : 0)
                    contentWidth: grid.width
                    contentHeight: grid.height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: grid.width > width
                    clip: true
                    ScrollBar.horizontal: ScrollBar { policy: grid.width > width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
                    Rectangle {
                        width: grid.width
                        height: grid.height
                        radius: 8
                        color: "transparent"
                        border.color: Theme.hairline
                        border.width: 1
                        z: 1
                    }
                    Grid {
                        id: grid
                        columns: Math.max(1, row.header.length)
                        Repeater {
                            // Later parts of a long table repeat no header, and all parts share
                            // one column width so that they line up.
                            model: (row.part <= 1 ? [row.header] : []).concat(row.rows).reduce((all, cells) => all.concat(cells), [])
                            Rectangle {
                                required property int index
                                required property var modelData
                                readonly property bool isHeader: row.part <= 1 && index < row.header.length
                                readonly property int column: index % Math.max(1, row.header.length)
                                width: (row.part === 0 ? Math.min(220, cellText.implicitWidth) : 220) + 20
                                height: cellText.height + 14
                                color: isHeader ? Theme.surfaceSunken : "transparent"
                                border.color: Theme.hairline
                                border.width: 0.5
                                Text {
                                    id: cellText
                                    x: 10
                                    y: 7
                                    width: row.part === 0 ? Math.min(220, implicitWidth) : 220
                                    text: parent.modelData
                                    textFormat: Text.RichText
                                    wrapMode: Text.Wrap
                                    font: parent.isHeader ? Theme.bodyMedium : Theme.body
                                    color: row.ink
                                    horizontalAlignment: row.align[parent.column] === 1 ? Text.AlignHCenter
                                                       : row.align[parent.column] === 2 ? Text.AlignRight : Text.AlignLeft
                                    onLinkActivated: link => Qt.openUrlExternally(link)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
