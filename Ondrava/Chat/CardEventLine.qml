import QtQuick
import Ondrava.Kit
import Ondrava.Chat

// A quiet line recording what the user did with a card, in the interface language.
Item {
    id: root
    property string line
    property string language: "zh"
    objectName: "chat-event-line"
    width: parent ? parent.width : 300
    implicitHeight: row.height + 4
    height: implicitHeight

    Row {
        id: row
        y: 2
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 11; height: 11
            symbol: "hand.tap"
            color: Theme.inkFaint
        }
        Text {
            objectName: "chat-event-text"
            width: Math.min(implicitWidth, root.width - 17)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.caption
            color: Theme.inkFaint
            text: CardLines.eventText(root.line, root.language)
        }
    }
}
