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
    // The reply's code blocks wrap their long lines instead of scrolling them sideways.
    property bool wrapCode: false
    // The sideways place of each long block (a table, code) by the row of its first part: its
    // parts scroll as one.
    property var partOffsets: ({})
    signal partsScrolled(int first, real x)

    // The width of a character of code, to make each part of a code block as wide as its longest
    // line wherever that is.
    FontMetrics { id: codeMetrics; font.family: Theme.monospaceFamily; font.pixelSize: 13 }
    readonly property real codeCharWidth: codeMetrics.advanceWidth("0")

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
            // The document's row the run begins at.
            required property int first
            // Set by the band: the run makes its rows.
            property bool near: false
            // Set by the band while the run, left behind (no longer near), lets its row items
            // go a few at a time: it is hidden and keeps the height it had.
            property bool lettingGo: false
            // Its rows column stands at no height until its rows, made between frames, are in it
            // and placed: taken for the run's height, the reply collapsed for a few frames (and
            // a run at no height past the band was let go, keeping no height).
            readonly property bool holdsRows: rowsLoader.item !== null && rowsLoader.item.ready && (near || root.viewport === null)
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
                    id: runColumn
                    width: chunk.width
                    // Its rows are all made and placed (once; it stays so).
                    property bool ready: false
                    Connections {
                        target: runColumn
                        enabled: !runColumn.ready
                        function onPositioningComplete() {
                            // Rows a streaming reply adds meanwhile are made at once, before
                            // those still being made.
                            for (let i = 0; i < rowRepeater.count; ++i) {
                                if (rowRepeater.itemAt(i) === null)
                                    return
                            }
                            runColumn.ready = true
                        }
                    }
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
                            required property var widths
                            required property var lines
                            required property int firstPart
                            required property int extent
                            required property int join
                            required property int columns
                            readonly property int documentRow: chunk.first + index

                            objectName: "markdown-row"
                            readonly property bool built: loader.status === Loader.Ready
                            // Nested deep, the levels draw closer and the text keeps most of the row.
                            readonly property real leftInset: quote === 0 && indent === 0 ? 0
                                                            : root.shown.rowInsetOf(quote, indent, root.width)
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

                            // A bar per level of quote, all in one item; none for most rows.
                            Loader {
                                active: row.quote > 0
                                width: row.width
                                height: row.height
                                visible: row.shown
                                sourceComponent: MarkdownQuoteBars { levels: row.quote; color: Theme.hairline }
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
            height: line.height - flow.overlap
            RichLine {
                id: line
                // A row going on the line of the row above draws its first line there.
                y: -flow.overlap
                width: parent.width
                html: row.html
                color: row.ink
                font: row.kind === "heading" ? (row.level <= 2 ? Theme.headline : Theme.bodyMedium) : Theme.body
            }
            MarkdownRowFlow { id: flow; text: line; document: root.shown; documentRow: row.documentRow; join: row.join }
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
            height: (markerText.visible ? Math.max(markerText.height, itemText.height) : itemText.height) - flow.overlap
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
                y: -flow.overlap
                width: row.width - row.leftInset - row.markerWidth
                html: row.html
                color: row.markerKind === "task" && row.checked ? Theme.inkSecondary : row.ink
                font: Theme.body
            }
            MarkdownRowFlow { id: flow; text: itemText; document: root.shown; documentRow: row.documentRow; join: row.join }
        }
    }

    Component {
        id: codeBlock
        Rectangle {
            id: codeFrame
            readonly property Item row: parent ? parent.parent : row
            readonly property bool first: row.part <= 1
            readonly property bool last: row.part === 0 || row.part === 3
            // As wide as the block's longest line, in whichever part it is, so that every part
            // scrolls as far as the others.
            readonly property real blockWidth: Math.max(codeText.implicitWidth, row.columns * root.codeCharWidth)
            readonly property bool scrolls: !root.wrapCode && blockWidth > codeFlick.width + 0.5
            // The wrap toggle has a strip of its own above the first line, which it covered.
            readonly property bool toggles: first && (scrolls || root.wrapCode)
            readonly property real codeTop: first ? (toggles ? 28 : 12) : 0
            color: Theme.surfaceSunken
            // A long block comes in several rows that join without a seam.
            radius: row.part === 0 ? 10 : 0
            height: codeTop + codeFlick.height + (last ? 12 : 0)
            Flickable {
                id: codeFlick
                objectName: "markdown-code"
                x: 12
                y: codeFrame.codeTop
                width: parent.width - 24
                // Room for the block's one scroll bar, under its last part: a bar under every
                // part of a long block stood at each of their seams.
                height: codeText.height + (codeFrame.scrolls && codeFrame.last ? 8 : 0)
                contentWidth: root.wrapCode ? width : codeFrame.blockWidth
                contentHeight: codeText.height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: codeFrame.scrolls
                clip: true
                // The parts of a long block scroll sideways as one.
                property bool following: false
                onContentXChanged: {
                    if (following || row.part === 0)
                        return
                    root.partOffsets[row.firstPart] = contentX
                    root.partsScrolled(row.firstPart, contentX)
                }
                Connections {
                    target: row.part === 0 ? null : root
                    function onPartsScrolled(block, x) {
                        if (block !== row.firstPart || Math.abs(codeFlick.contentX - x) < 0.5)
                            return
                        codeFlick.following = true
                        codeFlick.contentX = Math.min(x, Math.max(0, codeFlick.contentWidth - codeFlick.width))
                        codeFlick.following = false
                    }
                }
                Component.onCompleted: {
                    if (row.part !== 0 && root.partOffsets[row.firstPart] !== undefined) {
                        following = true
                        contentX = root.partOffsets[row.firstPart]
                        following = false
                    }
                }
                TextEdit {
                    id: codeText
                    text: row.html
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font.family: Theme.monospaceFamily
                    font.pixelSize: 13
                    color: row.ink
                    // Wrapped, the lines break at the frame; else each keeps to one line.
                    wrapMode: root.wrapCode ? TextEdit.WrapAnywhere : TextEdit.NoWrap
                    width: root.wrapCode ? codeFlick.width : implicitWidth
                }
            }
            Loader {
                active: codeFrame.scrolls && codeFrame.last
                x: codeFlick.x
                y: codeFlick.y + codeFlick.height - 8
                width: codeFlick.width
                sourceComponent: ScrollBar {
                    objectName: "markdown-code-scroll"
                    orientation: Qt.Horizontal
                    policy: ScrollBar.AlwaysOn
                    size: codeFlick.visibleArea.widthRatio
                    position: codeFlick.visibleArea.xPosition
                    onPositionChanged: if (active) codeFlick.contentX = position * codeFlick.contentWidth
                }
            }
            // Long lines scroll sideways, or wrap: one choice for the reply's code, at its top.
            Loader {
                active: codeFrame.toggles
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.top: parent.top
                anchors.topMargin: 2
                sourceComponent: IconButton {
                    objectName: "markdown-code-wrap"
                    icon: root.wrapCode ? "arrow.right" : "text.alignleft"
                    label: root.wrapCode ? qsTr("不换行") : qsTr("自动换行")
                    tint: Theme.inkSecondary
                    size: 12
                    width: 24; height: 24
                    onClicked: root.wrapCode = !root.wrapCode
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
            // Each column as wide as its widest cell in the whole table, header included, up to
            // the cap past which its text wraps: measured in C++ (MarkdownDocument), so every row
            // and every part of a long table place their cells alike.
            readonly property var widths: row.widths ?? []
            readonly property var lefts: {
                const out = [0]
                let x = 0
                for (const w of widths) {
                    x += w + 20
                    out.push(x)
                }
                return out
            }
            readonly property real tableWidth: lefts[lefts.length - 1]
            readonly property bool scrolls: tableWidth > width + 0.5
            // The part's table rows: the header (on the first part only), then the body.
            readonly property var tableRows: (row.part <= 1 ? [row.header] : []).concat(row.rows)
            // A table of many columns makes the cells of the columns about the part in sight
            // only: built whole, such a table held the window for seconds.
            function columnAt(x) {
                let low = 0
                let high = widths.length
                while (low < high) {
                    const mid = (low + high) >> 1
                    if (lefts[mid + 1] <= x)
                        low = mid + 1
                    else
                        high = mid
                }
                return low
            }
            readonly property int firstColumn: columnAt(Math.max(0, contentX - width / 2))
            readonly property int endColumn: Math.min(widths.length, columnAt(contentX + width * 1.5) + 1)

            // The last part (or the table whole) carries the scroll bar.
            readonly property bool last: row.part === 0 || row.part === 3
            height: body.height + (scrolls && last ? 8 : 0)
            contentWidth: tableWidth
            contentHeight: body.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: scrolls
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: tableFlick.scrolls && tableFlick.last ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            property bool following: false
            onContentXChanged: {
                if (following || row.part === 0)
                    return
                root.partOffsets[row.firstPart] = contentX
                root.partsScrolled(row.firstPart, contentX)
            }
            Connections {
                target: row.part === 0 ? null : root
                function onPartsScrolled(table, x) {
                    if (table !== row.firstPart || Math.abs(tableFlick.contentX - x) < 0.5)
                        return
                    tableFlick.following = true
                    tableFlick.contentX = Math.min(x, Math.max(0, tableFlick.contentWidth - tableFlick.width))
                    tableFlick.following = false
                }
            }
            Component.onCompleted: {
                syncRows()
                if (row.part !== 0 && root.partOffsets[row.firstPart] !== undefined) {
                    following = true
                    contentX = root.partOffsets[row.firstPart]
                    following = false
                }
            }

            // The table rows as a model that grows row by row: a new list at each delta of a
            // streaming table made every row of its last part again.
            ListModel { id: rowModel }
            function syncRows() {
                const n = tableRows.length
                if (rowModel.count > n)
                    rowModel.remove(n, rowModel.count - n)
                while (rowModel.count < n)
                    rowModel.append({})
            }
            onTableRowsChanged: syncRows()

            Column {
                id: body
                width: tableFlick.tableWidth
                Repeater {
                    model: rowModel
                    Rectangle {
                        id: tableRow
                        required property int index
                        readonly property var cells: tableFlick.tableRows[index] ?? []
                        readonly property bool isHeader: row.part <= 1 && index === 0
                        // The tallest of the cells made; before any is, the lines C++ foresaw.
                        property real built: 0
                        width: body.width
                        height: Math.max((row.lines[index] ?? 1) * 20, built) + 14
                        color: isHeader ? Theme.surfaceSunken : "transparent"
                        Rectangle {
                            visible: tableRow.index < tableFlick.tableRows.length - 1 || row.part === 1 || row.part === 2
                            y: parent.height - height
                            width: parent.width
                            height: 0.5
                            color: Theme.hairline
                        }
                        Repeater {
                            model: Math.max(0, tableFlick.endColumn - tableFlick.firstColumn)
                            Text {
                                required property int index
                                readonly property int column: tableFlick.firstColumn + index
                                objectName: "markdown-cell"
                                x: tableFlick.lefts[column] + 10
                                y: 7
                                width: tableFlick.widths[column] ?? 0
                                text: tableRow.cells[column] ?? ""
                                textFormat: Text.RichText
                                wrapMode: Text.Wrap
                                font: tableRow.isHeader ? Theme.bodyMedium : Theme.body
                                color: row.ink
                                horizontalAlignment: row.align[column] === 1 ? Text.AlignHCenter
                                                   : row.align[column] === 2 ? Text.AlignRight : Text.AlignLeft
                                onLinkActivated: link => Qt.openUrlExternally(link)
                                onHeightChanged: tableRow.built = Math.max(tableRow.built, height)
                                Component.onCompleted: tableRow.built = Math.max(tableRow.built, height)
                            }
                        }
                    }
                }
            }
            // The lines between the columns made.
            Repeater {
                model: Math.max(0, Math.min(tableFlick.endColumn, tableFlick.widths.length - 1) - tableFlick.firstColumn)
                Rectangle {
                    required property int index
                    x: tableFlick.lefts[tableFlick.firstColumn + index + 1]
                    width: 0.5
                    height: body.height
                    color: Theme.hairline
                }
            }
            // The frame: a table of one part in a rounded one; the parts of a long table join,
            // each drawing its sides and the first and the last their ends.
            Rectangle {
                visible: row.part === 0
                width: tableFlick.tableWidth
                height: body.height
                radius: 8
                color: "transparent"
                border.color: Theme.hairline
                border.width: 1
                z: 1
            }
            Repeater {
                model: row.part === 0 ? [] : [0, tableFlick.tableWidth - 1]
                Rectangle { required property var modelData; x: modelData; width: 1; height: body.height; color: Theme.hairline; z: 1 }
            }
            Rectangle {
                visible: row.part === 1 || row.part === 3
                y: row.part === 1 ? 0 : body.height - 1
                width: tableFlick.tableWidth
                height: 1
                color: Theme.hairline
                z: 1
            }
        }
    }
}
