import QtQuick
import Ondrava.Kit

// A quiet line recording what the user did with a card.
Text {
    property string line
    objectName: "chat-event-line"
    width: parent ? parent.width : 300
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    font: Theme.caption
    color: Theme.inkFaint
    text: line.startsWith("[卡片操作] ") ? line.substring(7) : line
}
