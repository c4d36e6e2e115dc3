import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit

// The rows of a statement with their include marks and categories, the totals, and the import.
Rectangle {
    id: root

    property QtObject model: null   // StatementPreviewModel

    objectName: "statement-preview"
    implicitWidth: 640
    implicitHeight: 560
    color: Theme.canvas
    Accessible.role: Accessible.Pane
    Accessible.name: "statement-preview"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 22
            Layout.bottomMargin: 14
            spacing: 6
            Text {
                objectName: "statement-title"
                text: root.model ? root.model.title : ""
                font: Theme.title
                color: Theme.ink
            }
            Text {
                objectName: "statement-summary"
                width: parent.width
                wrapMode: Text.Wrap
                text: root.model ? root.model.summary : ""
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line; opacity: 0.5 }

        ListView {
            id: list
            objectName: "statement-rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 6
            bottomMargin: 6
            model: root.model
            // Rows scrolled out are kept and filled with the next ones, and none is made ahead
            // of sight: making a row with its controls costs a frame's share, so opening the
            // preview or jumping a screenful must make as few as the view shows.
            reuseItems: true
            cacheBuffer: 0
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Item {
                id: line
                required property int index
                required property string title
                required property string dayText
                required property string category
                required property bool include
                required property string skipText
                required property string amountText
                required property bool income
                required property bool last

                width: ListView.view.width
                // A layout knows its size only once polished, after the list has placed the
                // row: a height known at creation keeps the list from making every row at once.
                height: Math.max(52, content.implicitHeight + 1)
                RowLayout {
                    id: content
                    width: parent.width
                    spacing: 12
                    opacity: line.include ? 1 : 0.5
                    CheckBox {
                        objectName: "statement-include-" + line.index
                        Layout.leftMargin: 24 - leftPadding
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        checked: line.include
                        onToggled: root.model.setInclude(line.index, checked)
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            width: parent.width
                            text: line.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.body
                            color: Theme.ink
                        }
                        Row {
                            spacing: 6
                            Text { text: line.dayText; font: Theme.caption; color: Theme.inkSecondary }
                            Tag {
                                visible: line.skipText.length > 0
                                text: line.skipText
                                tagColor: Theme.warning
                            }
                        }
                    }
                    ComboBox {
                        objectName: "statement-category-" + line.index
                        Layout.preferredWidth: 92
                        Layout.leftMargin: 8
                        model: root.model ? root.model.categoryTitles : []
                        currentIndex: root.model ? root.model.categories.indexOf(line.category) : -1
                        onActivated: (i) => root.model.setCategory(line.index, root.model.categories[i])
                    }
                    Text {
                        Layout.minimumWidth: 72
                        Layout.rightMargin: 24
                        horizontalAlignment: Text.AlignRight
                        text: line.amountText
                        font: Theme.bodyMedium
                        color: line.income ? Theme.accent : Theme.ink
                    }
                }
                Hairline { anchors.bottom: parent.bottom; visible: !line.last; inset: 56 }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line; opacity: 0.5 }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 10
            Text {
                text: qsTr("退款、不计收支和已经记过的默认不导入")
                font: Theme.caption
                color: Theme.inkTertiary
            }
            Item { Layout.fillWidth: true }
            PillButton {
                objectName: "statement-cancel"
                text: qsTr("取消")
                primary: false
                onClicked: root.model.cancel()
            }
            PillButton {
                objectName: "statement-import"
                text: root.model ? root.model.importText : ""
                primary: true
                enabled: !!root.model && root.model.includedCount > 0
                onClicked: root.model.importIncluded()
            }
        }
    }
}
