import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// A reply drawn from Markdown. Rows come from MarkdownDocument, which only touches the
// rows that changed while a reply streams in; a long block comes as several short rows.
Column {
    id: root
    property string text
    property color color: Theme.ink

    width: parent ? parent.width : implicitWidth
    spacing: 0

    MarkdownDocument { id: doc; text: root.text }

    Repeater {
        model: doc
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
