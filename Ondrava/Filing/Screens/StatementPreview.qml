import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Ondrava.Kit
import Ondrava.Filing

// The rows of a statement with their include marks and categories, the totals, and the import.
Rectangle {
    id: root

    property StatementPreviewModel model: null
    property Menu categoryMenu: null

    // Opens the category menu for one row under its button, the row's category marked.
    function chooseCategory(row, category, button) {
        if (!categoryMenu)
            categoryMenu = categoryMenuComponent.createObject(root)
        categoryMenu.row = row
        categoryMenu.button = button
        categoryMenu.byKeyboard = button.visualFocus
        const current = model.categories.indexOf(category)
        for (let i = 0; i < categoryMenu.count; ++i)
            categoryMenu.itemAt(i).checked = i === current
        categoryMenu.popup(button, 0, button.height)
    }

    objectName: "statement-preview"
    implicitWidth: 640
    implicitHeight: 560
    color: Theme.canvas
    radius: 22      // the corners of the sheet it fills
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
            // preview or jumping a screenful must make as few as the view shows. For the same
            // reason a row is placed by anchors, not a layout, and its category is a plain
            // button: one menu, made on first use, serves every row.
            reuseItems: true
            cacheBuffer: 0
            // The menu stays with the row it was opened for: rows are reused as the list
            // moves, so it closes rather than drift onto another row.
            onContentYChanged: if (root.categoryMenu) root.categoryMenu.close()
            ScrollBar.vertical: ScrollBar { objectName: "statement-scrollbar"; policy: ScrollBar.AlwaysOn }
            delegate: Item {
                id: line
                required property int index
                required property string title
                required property string dayText
                required property string category
                required property string categoryTitle
                required property bool include
                required property string skipText
                required property string amountText
                required property bool income
                required property bool last

                width: ListView.view.width
                // One height for every row, whether its controls have arrived or not, with
                // a skip mark or without: rows that grew later would shift the ones below.
                height: 64

                // A row's controls are made between frames, a few rows at a time, so that the
                // sheet's first frame and a jump to rows not made yet stay short; rows scrolled
                // out keep theirs for the rows that come next.
                Loader {
                    id: content
                    anchors.fill: parent
                    asynchronous: true
                    sourceComponent: Item {
                        opacity: line.include ? 1 : 0.5
                        CheckBox {
                            id: check
                            objectName: "statement-include-" + line.index
                            x: 24 - leftPadding
                            anchors.verticalCenter: parent.verticalCenter
                            checked: line.include
                            onToggled: root.model.setInclude(line.index, checked)
                        }
                        Column {
                            id: texts
                            anchors.left: check.right
                            anchors.leftMargin: 12
                            anchors.right: category.left
                            anchors.rightMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: line.title
                                // The statement's own words, never markup.
                                textFormat: Text.PlainText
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
                        T.AbstractButton {
                            id: category
                            objectName: "statement-category-" + line.index
                            anchors.right: amount.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property int row: line.index
                            width: 92
                            height: 32
                            Accessible.role: Accessible.ComboBox
                            Accessible.name: line.categoryTitle
                            contentItem: Text {
                                text: line.categoryTitle + " ▾"
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                font: Theme.body
                                color: category.hovered || category.visualFocus ? Theme.accent : Theme.ink
                            }
                            onClicked: root.chooseCategory(line.index, line.category, category)
                            Keys.onReturnPressed: root.chooseCategory(line.index, line.category, category)
                            Keys.onEnterPressed: root.chooseCategory(line.index, line.category, category)
                        }
                        Text {
                            id: amount
                            objectName: "statement-amount-" + line.index
                            anchors.right: parent.right
                            anchors.rightMargin: 24
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(72, implicitWidth)
                            horizontalAlignment: Text.AlignRight
                            text: line.amountText
                            font: Theme.bodyMedium
                            color: line.income ? Theme.accent : Theme.ink
                        }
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
            // Takes the room the buttons leave and wraps: a longer text (English) must not push
            // the buttons, and the list above, past the sheet.
            Text {
                objectName: "statement-footnote"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("退款、不计收支和已经记过的默认不导入")
                font: Theme.caption
                color: Theme.inkTertiary
            }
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

    Component {
        id: categoryMenuComponent
        Menu {
            id: menu
            property int row: -1
            property Item button: null
            property bool byKeyboard: false
            objectName: "statement-category-menu"
            // Keys go on from the row's button, as long as it still shows that row.
            onClosed: {
                if (button && button.row === row)
                    button.forceActiveFocus(byKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
            }
            Instantiator {
                model: root.model ? root.model.categoryTitles : []
                delegate: MenuItem {
                    required property int index
                    required property string modelData
                    checkable: true
                    objectName: "statement-category-choice-" + index
                    text: modelData
                    onTriggered: root.model.setCategory(menu.row, root.model.categories[index])
                }
                onObjectAdded: (index, item) => menu.insertItem(index, item)
                onObjectRemoved: (index, item) => menu.removeItem(item)
            }
        }
    }
}
