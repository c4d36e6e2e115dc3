import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// A reply drawn from Markdown. Rows come from MarkdownDocument, which only touches the
// rows that changed while a reply streams in.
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
                    radius: 10
                    height: codeText.height + 24
                    Flickable {
                        anchors.fill: parent
                        anchors.margins: 12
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
                            model: [row.header].concat(row.rows).reduce((all, cells) => all.concat(cells), [])
                            Rectangle {
                                required property int index
                                required property var modelData
                                readonly property bool isHeader: index < row.header.length
                                readonly property int column: index % Math.max(1, row.header.length)
                                width: Math.min(220, cellText.implicitWidth) + 20
                                height: cellText.height + 14
                                color: isHeader ? Theme.surfaceSunken : "transparent"
                                border.color: Theme.hairline
                                border.width: 0.5
                                Text {
                                    id: cellText
                                    x: 10
                                    y: 7
                                    width: Math.min(220, implicitWidth)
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
