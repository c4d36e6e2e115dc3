import QtQuick
import Ondrava.Kit
import Ondrava.Chat

// The user's request when a card tapped elsewhere opened the chat: where it came from, then
// the card's line in a bubble at the trailing edge.
Column {
    id: root
    property string line
    property string language: "zh"
    property var rowId: null
    readonly property string caption: CardLines.intentCaption(root.line, root.language)
    objectName: "chat-intent-line"
    width: parent ? parent.width : 300
    spacing: 4

    Component.onCompleted: if (root.rowId !== null && root.rowId !== undefined) ChatLog.add("intent appear row=" + root.rowId)
    Component.onDestruction: if (root.rowId !== null && root.rowId !== undefined) ChatLog.add("intent disappear row=" + root.rowId)

    Text {
        objectName: "chat-intent-caption"
        visible: root.caption.length > 0
        anchors.right: parent.right
        rightPadding: 6
        text: root.caption
        font: Theme.overline
        color: Theme.inkFaint
    }
    Item {
        width: parent.width
        height: bubble.height
        Rectangle {
            id: bubble
            anchors.right: parent.right
            width: Math.min(root.width, body.implicitWidth + 28)
            height: body.height + 20
            radius: 18
            color: Theme.accentSoft
            Text {
                id: body
                objectName: "chat-intent-text"
                x: 14; y: 10
                width: Math.min(implicitWidth, root.width - 28)
                wrapMode: Text.Wrap
                text: CardLines.intentText(root.line, root.language)
                font: Theme.body
                color: Theme.ink
            }
        }
    }
}
