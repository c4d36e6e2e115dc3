import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// The stored conversations, most recently changed first, read a page at a time as the list
// scrolls: a tap opens one and closes the sheet; the bin deletes one at once, and the sheet
// stays open. The rows are the history's only while the sheet is shown.
Item {
    id: root
    property ConversationHistory history: null
    signal opened()
    // The close button floats in the corner of the title row.
    readonly property bool sheetHasTitleRow: true

    objectName: "chat-history-sheet"
    implicitWidth: 480
    implicitHeight: 600

    Component.onCompleted: if (root.history) root.history.active = true
    Component.onDestruction: if (root.history) root.history.active = false

    Text {
        id: heading
        x: 20; y: 20
        text: qsTr("历史对话")
        topPadding: 4
        rightPadding: 28
        font: Theme.title
        color: Theme.ink
    }
    Text {
        objectName: "history-empty"
        x: 20
        anchors.top: heading.bottom
        anchors.topMargin: 14
        visible: !root.history || root.history.count === 0
        text: qsTr("还没有对话")
        font: Theme.body
        color: Theme.inkFaint
    }
    ListView {
        id: list
        objectName: "history-list"
        anchors.top: heading.bottom
        anchors.topMargin: 14
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.history
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: row
            required property int index
            required property double conversationId
            required property string title
            required property string time
            required property bool isOpen
            objectName: "history-row-" + index
            Accessible.ignored: !visible
            Accessible.role: Accessible.Button
            Accessible.name: row.title + ", " + row.time
            Accessible.onPressAction: { root.history.open(row.conversationId); root.opened() }
            width: ListView.view.width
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
