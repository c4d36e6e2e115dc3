import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Utilities

// The committed calculations, newest first: a click continues with a result, a double click
// brings the expression back, the menu copies or deletes, and clearing asks twice.
Item {
    id: root

    required property CalculatorModel model
    property bool confirmClear: false

    // Any change of the entry count drops a pending confirmation.
    Connections {
        target: root.model
        function onHistoryCountChanged() { root.confirmClear = false }
    }

    function clearTapped() {
        if (!confirmClear) {
            confirmClear = true
            return
        }
        root.model.clearHistory()
        confirmClear = false
    }

    Column {
        anchors.fill: parent
        spacing: 8

        Item {
            width: parent.width
            height: 24
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("历史")
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.faint
            }
            Text {
                objectName: "calc-clear-history"
                visible: root.model.historyCount > 0
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: root.confirmClear ? qsTr("确认清除") : qsTr("清除")
                font.pixelSize: 13
                color: root.confirmClear ? Theme.danger : Theme.muted
                Accessible.ignored: !visible
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.clearTapped()
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.clearTapped()
                }
            }
        }

        Text {
            objectName: "calc-tape-empty"
            visible: root.model.historyCount === 0
            width: parent.width
            topPadding: 4
            wrapMode: Text.Wrap
            text: qsTr("按回车或「=」把算式记到这里，只保存在这台电脑上")
            font.pixelSize: 13
            color: Theme.faint
        }

        ListView {
            id: list
            objectName: "calc-history"
            visible: root.model.historyCount > 0
            width: parent.width
            height: parent.height - 32
            clip: true
            spacing: 2
            model: root.model.history
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: row
                required property string entryId
                required property string shownExpression
                required property string result
                required property string dateText

                objectName: "calc-history-row"
                width: ListView.view.width
                height: lines.implicitHeight + 14
                Accessible.role: Accessible.ListItem
                Accessible.name: shownExpression + " = " + result + ", " + dateText

                HoverHighlight {
                    hovered: area.containsMouse
                    radius: 10
                    fillOpacity: 0.06
                    wholeFrame: true
                }
                Column {
                    id: lines
                    anchors.right: parent.right
                    anchors.left: parent.left
                    anchors.margins: 10
                    y: 7
                    spacing: 2
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        text: row.shownExpression
                        font.pixelSize: 13
                        font.family: Theme.monospaceFamily
                        color: Theme.muted
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        text: "= " + row.result
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        elide: Text.ElideLeft
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        text: row.dateText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.faint
                    }
                }
                // A single click waits out the double-click interval, so a double click runs alone.
                Timer {
                    id: singleClick
                    interval: Qt.styleHints.mouseDoubleClickInterval
                    onTriggered: root.model.useResult(row.entryId)
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    ToolTip.visible: containsMouse
                    ToolTip.delay: 800
                    ToolTip.text: qsTr("单击：接着用这个结果；双击：用回这条算式")
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton)
                            menu.popup()
                        else
                            singleClick.restart()
                    }
                    onDoubleClicked: (mouse) => {
                        if (mouse.button !== Qt.LeftButton)
                            return
                        singleClick.stop()
                        root.model.reuseExpression(row.entryId)
                    }
                }
                Menu {
                    id: menu
                    MenuItem { text: qsTr("接着用这个结果"); onTriggered: root.model.useResult(row.entryId) }
                    MenuItem { text: qsTr("用回这条算式"); onTriggered: root.model.reuseExpression(row.entryId) }
                    MenuItem { text: qsTr("复制结果"); onTriggered: root.model.copyEntryResult(row.entryId) }
                    MenuItem {
                        text: qsTr("复制算式和结果")
                        onTriggered: root.model.copyExpressionAndResult(row.entryId)
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: qsTr("删除这条")
                        palette.windowText: Theme.danger
                        onTriggered: root.model.deleteEntry(row.entryId)
                    }
                }
            }
        }
    }
}
