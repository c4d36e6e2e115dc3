import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// A reply drawn from Markdown. Rows come from MarkdownDocument, which only touches the
// rows that changed while a reply streams in; a long block comes as several short rows.
// Rows come in runs (the document's `chunks`), each run a column of its own: a growing
// last row repositions its run's rows only, where one column of a long reply's thousands
// of rows placed every row again at every delta.
// Inside a scrolling list (`viewport`) only the runs and rows near the visible part are
// built (MarkdownBand).
Column {
    id: root
    property string text
    property color color: Theme.ink
    // The Flickable the text scrolls in; none: every row is built.
    property Item viewport: null
    // A document laid out elsewhere to show instead of `text`: a long text passed along
    // bindings is copied into the script engine each time, and each copy brought on a
    // garbage collection.
    property MarkdownDocument document: null
    readonly property MarkdownDocument shown: document ?? ownDocument
    // The text is a reply streaming in.
    property bool streaming: false

    // The band places rows once the reply is made: a reply let go while being made never is.
    MarkdownBand { id: band; runs: chunkRepeater; viewport: root.viewport; streaming: root.streaming }
    Component.onCompleted: band.column = root

    width: parent ? parent.width : implicitWidth
    spacing: 0

    MarkdownDocument { id: ownDocument; text: root.document ? "" : root.text }

    Repeater {
        id: chunkRepeater
        model: root.shown.chunks
        onItemAdded: band.queue()
        delegate: Item {
            id: chunk
            required property var range
            required property int index
            // Set by the band: the run makes its rows.
            property bool near: false
            // Set by the band while the run, left behind (no longer near), lets its row items
            // go a few at a time: it is hidden and keeps the height it had.
            property bool lettingGo: false
            readonly property bool holdsRows: rowsLoader.item !== null && (near || root.viewport === null)
            // While the run has no rows: the height it had when it last had them, and the
            // heights its rows had, which they take again when made.
            property real keptHeight: -1
            property var rowHeights: ({})
            property real shownHeight: -1

            readonly property Item content: rowsLoader.item

            objectName: "markdown-chunk"
            width: root.width
            // The guess is asked for only while the run has no rows: each call from script left an
            // object for the collector, and the run a reply streams into changes at every delta.
            height: holdsRows ? rowsLoader.item.height : keptHeight >= 0 ? keptHeight
                  : (range.revision, range.guessedHeight(width))
            // The guess when the run last let its rows go or changed since: a change of a row that
            // leaves it (a table part no longer the last) keeps the heights measured.
            property real lastGuess: -1
            onHoldsRowsChanged: if (!holdsRows) lastGuess = range.guessedHeight(width)
            // What the kept heights stood for changed.
            function forget(widthChanged) {
                if (holdsRows)
                    return
                const guess = range.guessedHeight(width)
                if (widthChanged || guess !== lastGuess) {
                    keptHeight = -1
                    rowHeights = {}
                }
                lastGuess = guess
            }
            onWidthChanged: forget(true)
            Connections {
                target: chunk.range
                function onRevisionChanged() { chunk.forget(false) }
            }
            onHeightChanged: {
                const delta = shownHeight < 0 ? 0 : height - shownHeight
                shownHeight = height
                if (holdsRows)
                    keptHeight = height
                else if (delta !== 0)
                    band.rowResized(chunk, delta)
            }

            Loader {
                id: rowsLoader
                width: chunk.width
                visible: !chunk.lettingGo
                active: chunk.near || chunk.lettingGo || root.viewport === null
                // A run's rows are made between frames, like each row's content.
                asynchronous: root.viewport !== null
                onLoaded: band.queue()
                sourceComponent: Column {
                    width: chunk.width
                    property int builtFrom: 0
                    property int builtTo: 0
                    property int shownFrom: 0
                    property int shownTo: 0
                    // Rows were made since the band last placed this run's rows (set by the band).
                    property bool rowsAdded: true
                    // The band follows the rows made here (set by the band).
                    property bool followed: false

                    readonly property Item repeater: rowRepeater
                    readonly property MarkdownRunRows rowModel: runRows

                    MarkdownRunRows { id: runRows; sourceModel: chunk.range }

                    Repeater {
                        id: rowRepeater
                        model: runRows
                        delegate: Item {
                            id: row
                            required property int index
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
                            required property int extent

                            objectName: "markdown-row"
                            readonly property bool built: loader.status === Loader.Ready
                            readonly property real leftInset: quote * 16 + indent * 20
                            readonly property color ink: quote > 0 ? Theme.inkSecondary : root.color

                            // A row never built yet guesses its height from its text (as its run does
                            // for all its rows); once built it keeps the height it had, also through its
                            // run letting its rows go and making them again.
                            property real builtHeight: chunk.rowHeights[index] ?? -1
                            onBuiltHeightChanged: if (builtHeight >= 0) chunk.rowHeights[index] = builtHeight
                            readonly property real guessedHeight: kind === "rule" ? MarkdownDocument.GuessRule
                                : kind === "table" ? extent * MarkdownDocument.GuessTableRow
                                : kind === "code" ? extent * MarkdownDocument.GuessCodeLine + MarkdownDocument.GuessCodeFrame
                                : Math.max(1, Math.ceil(extent * MarkdownDocument.GuessCharWidth
                                                        / Math.max(MarkdownDocument.GuessNarrowestText, width - leftInset)))
                                  * MarkdownDocument.GuessTextLine
                            // Set by the band; a row built here changes its height, and so the band, only on
                            // a later turn.
                            property bool near: false
                            // Set by the band: the row lies near the part in sight, so its content
                            // is drawn (hidden, it keeps its height).
                            property bool shown: true
                            property real shownHeight: -1
                            // Let go while its content is still being made: it stops making it.
                            Component.onDestruction: loader.active = false

                            width: root.width
                            height: (loader.status === Loader.Ready ? loader.height : builtHeight >= 0 ? builtHeight : guessedHeight) + spacing
                            // Heights it takes while being made are its bindings settling (a row made
                            // again as its run comes back took a height for no width first), not the row
                            // changing: it counts from the height it has once made.
                            Component.onCompleted: shownHeight = height
                            onHeightChanged: {
                                if (shownHeight < 0)
                                    return
                                const delta = height - shownHeight
                                shownHeight = height
                                if (delta !== 0)
                                    band.rowResized(row, delta)
                            }

                            // A bar per level of quote, none for most rows.
                            Repeater {
                                model: row.quote
                                Rectangle {
                                    required property int index
                                    x: index * 16
                                    y: 0
                                    width: 3
                                    height: row.height
                                    visible: row.shown
                                    color: Theme.hairline
                                }
                            }

                            Loader {
                                id: loader
                                x: row.leftInset
                                y: row.spacing
                                width: row.width - row.leftInset
                                visible: row.shown
                                active: row.near || root.viewport === null
                                asynchronous: root.viewport !== null
                                onLoaded: row.builtHeight = height
                                onHeightChanged: if (status === Loader.Ready) row.builtHeight = height
                                sourceComponent: row.kind === "code" ? codeBlock
                                               : row.kind === "rule" ? ruleLine
                                               : row.kind === "table" ? tableBlock
                                               : row.kind === "item" ? itemRow
                                               : textBlock
                            }
                        }
                    }
                }
            }
        }
    }

    // What a row shows by kind, made by the row's loader: `row` is the loader's parent (and
    // stays the same should the loader clear the parent while letting its content go). Declared
    // once here rather than in every row: a streaming reply makes rows at every delta.
    Component {
        id: textBlock
        // The text sits in an item of its own: the loader reads its content's implicit width,
        // and asked of a text item that laid the whole text out a second time, unwrapped, at
        // every change (every delta of a streaming reply).
        Item {
            readonly property Item row: parent ? parent.parent : row
            height: line.height
            RichLine {
                id: line
                width: parent.width
                html: row.html
                color: row.ink
                font: row.kind === "heading" ? (row.level <= 2 ? Theme.headline : Theme.bodyMedium) : Theme.body
            }
        }
    }

    Component {
        id: ruleLine
        Item {
            readonly property Item row: parent ? parent.parent : row
            height: 9
            Hairline { anchors.verticalCenter: parent.verticalCenter; width: parent.width }
        }
    }

    Component {
        id: itemRow
        // The marker and the text side by side, placed by hand: a positioner and a box for the
        // marker made every item of a long list cost two more items to make and to draw.
        Item {
            readonly property Item row: parent ? parent.parent : row
            height: Math.max(markerText.height, itemText.height)
            Text {
                id: markerText
                visible: row.markerKind !== "continuation"
                text: row.markerKind === "task" ? (row.checked ? "☑" : "☐") : row.marker
                color: row.markerKind === "task" ? (row.checked ? Theme.accent : Theme.inkFaint) : Theme.inkSecondary
                font: Theme.body
                Accessible.name: row.markerKind === "task" ? (row.checked ? qsTr("已完成") : qsTr("未完成")) : text
            }
            RichLine {
                id: itemText
                x: row.markerWidth
                width: row.width - row.leftInset - row.markerWidth
                html: row.html
                color: row.markerKind === "task" && row.checked ? Theme.inkSecondary : row.ink
                font: Theme.body
            }
        }
    }

    Component {
        id: codeBlock
        Rectangle {
            readonly property Item row: parent ? parent.parent : row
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
            readonly property Item row: parent ? parent.parent : row
            id: tableFlick
            objectName: "markdown-table"
            // A table of many columns builds the text of the columns near the part in sight
            // only: such a table built whole held the window for seconds and hundreds of
            // megabytes. Its columns then all take the full width. (Decided by the count
            // alone: the row has no width yet when its cells are made.)
            readonly property bool lazy: row.header.length > 6
            readonly property real columnStep: 240
            readonly property int columnCount: Math.max(1, row.header.length)
            // The part's table rows: the header (on the first part only), then the body.
            readonly property var tableRows: (row.part <= 1 ? [row.header] : []).concat(row.rows)
            // Every cell of a narrow table in reading order.
            readonly property var cells: {
                const out = []
                if (!lazy)
                    for (const cells of tableRows)
                        for (const cell of cells)
                            out.push(cell)
                return out
            }
            readonly property Item body: lazy ? wideGrid : grid
            // The cells as a model that changes cell by cell: a new list at each delta
            // of a streaming table made every cell of its last part again.
            function syncCells() {
                const n = Math.min(cells.length, cellModel.count)
                for (let i = 0; i < n; ++i) {
                    if (cellModel.get(i).cell !== cells[i])
                        cellModel.setProperty(i, "cell", cells[i])
                }
                if (cellModel.count > cells.length)
                    cellModel.remove(cells.length, cellModel.count - cells.length)
                for (let i = n; i < cells.length; ++i)
                    cellModel.append({ cell: cells[i] })
            }
            onCellsChanged: syncCells()
            Component.onCompleted: syncCells()
            height: body.height + (body.width > width ? 2 : 0)
            contentWidth: body.width
            contentHeight: body.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: body.width > width
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: tableFlick.body.width > tableFlick.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            ListModel { id: cellModel }
            Rectangle {
                width: tableFlick.body.width
                height: tableFlick.body.height
                radius: 8
                color: "transparent"
                border.color: Theme.hairline
                border.width: 1
                z: 1
            }
            Grid {
                id: grid
                visible: !tableFlick.lazy
                columns: tableFlick.columnCount
                Repeater {
                    // Later parts of a long table repeat no header, and all parts share
                    // one column width so that they line up.
                    model: tableFlick.lazy ? null : cellModel
                    Rectangle {
                        required property int index
                        required property string cell
                        readonly property bool isHeader: row.part <= 1 && index < row.header.length
                        readonly property int column: index % tableFlick.columnCount
                        width: (row.part === 0 ? Math.min(220, cellText.implicitWidth) : 220) + 20
                        height: cellText.height + 14
                        color: isHeader ? Theme.surfaceSunken : "transparent"
                        border.color: Theme.hairline
                        border.width: 0.5
                        Text {
                            id: cellText
                            objectName: "markdown-cell"
                            x: 10
                            y: 7
                            width: row.part === 0 ? Math.min(220, implicitWidth) : 220
                            text: parent.cell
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
            // A wide table makes, in each of its rows, only the cells of the columns
            // within a column of the part in sight; a row is as tall as the tallest
            // guess of its cells (from their text) or the tallest cell built.
            Column {
                id: wideGrid
                visible: tableFlick.lazy
                width: tableFlick.lazy ? tableFlick.columnCount * tableFlick.columnStep : 0
                readonly property int firstColumn: Math.max(0, Math.floor(tableFlick.contentX / tableFlick.columnStep) - 1)
                readonly property int endColumn: Math.min(tableFlick.columnCount,
                                                          Math.ceil((tableFlick.contentX + tableFlick.width) / tableFlick.columnStep) + 1)
                Repeater {
                    // By count, each row reading its cells: a list as the model made every row
                    // again at each delta of a streaming table, while the cells of the rows it let
                    // go were still being made.
                    model: tableFlick.lazy ? tableFlick.tableRows.length : 0
                    Item {
                        id: wideRow
                        required property int index
                        readonly property var modelData: tableFlick.tableRows[index] ?? []
                        readonly property bool isHeader: row.part <= 1 && index === 0
                        readonly property real guessed: {
                            let most = 1
                            for (const cell of modelData)
                                most = Math.max(most, Math.ceil(String(cell).length * 8 / 220))
                            return most * 20
                        }
                        property real built: 0
                        width: wideGrid.width
                        height: Math.max(guessed, built) + 14
                        Repeater {
                            model: Math.max(0, wideGrid.endColumn - wideGrid.firstColumn)
                            Rectangle {
                                required property int index
                                readonly property int column: wideGrid.firstColumn + index
                                x: column * tableFlick.columnStep
                                width: tableFlick.columnStep
                                height: wideRow.height
                                color: wideRow.isHeader ? Theme.surfaceSunken : "transparent"
                                border.color: Theme.hairline
                                border.width: 0.5
                                Text {
                                    objectName: "markdown-cell"
                                    x: 10
                                    y: 7
                                    width: 220
                                    text: wideRow.modelData[parent.column] ?? ""
                                    textFormat: Text.RichText
                                    wrapMode: Text.Wrap
                                    font: wideRow.isHeader ? Theme.bodyMedium : Theme.body
                                    color: row.ink
                                    horizontalAlignment: row.align[parent.column] === 1 ? Text.AlignHCenter
                                                       : row.align[parent.column] === 2 ? Text.AlignRight : Text.AlignLeft
                                    onLinkActivated: link => Qt.openUrlExternally(link)
                                    onHeightChanged: wideRow.built = Math.max(wideRow.built, height)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
