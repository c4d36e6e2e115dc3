import QtQuick
import Ondrava.Kit

// Every stored conversation, most recently changed first: a tap opens one and closes the
// sheet; the bin deletes one at once, and the sheet stays open.
SheetBody {
    id: root
    property var history: null
    signal opened()

    objectName: "chat-history-sheet"
    title: qsTr("历史对话")

    Text {
        objectName: "history-empty"
        visible: !root.history || root.history.count === 0
        text: qsTr("还没有对话")
        font: Theme.body
        color: Theme.inkFaint
    }
    Column {
        width: parent.width
        spacing: 0
        Repeater {
            model: root.history
            Rectangle {
                id: row
                required property int index
                required property var conversationId
                required property string title
                required property string time
                required property bool isOpen
                objectName: "history-row-" + index
                width: parent.width
                height: texts.height + 12
                radius: 10
                color: isOpen ? Theme.surfaceSunken : "transparent"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: { root.history.open(row.conversationId); root.opened() }
                }
                Column {
                    id: texts
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24 - remove.width
                    spacing: 2
                    Text { objectName: "history-title"; width: parent.width; text: row.title; elide: Text.ElideRight; maximumLineCount: 1; font: Theme.body; color: Theme.ink }
                    Text { text: row.time; font: Theme.caption; color: Theme.inkFaint }
                }
                IconButton {
                    id: remove
                    objectName: "history-delete-" + row.index
                    anchors.right: parent.right
                    anchors.rightMargin: 12 - 14
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "trash"
                    label: qsTr("删除")
                    tint: Theme.inkFaint
                    size: 15
                    onClicked: root.history.remove(row.conversationId)
                }
            }
        }
    }
}
