import QtQuick
import Ondrava.Chat

// One row of the chat list around the view its type takes (`body`): it stands at the height it
// last had, or one guessed from its text, until that view is made, so the rows around it stay
// where they are.
Item {
    id: row
    required property int index
    required property double messageId
    required property string role
    required property string content
    // A list of picture names.
    required property var imageNames
    // The error, the tool's status, name and arguments are undefined where the row has none,
    // which the views tell from an empty text; the card is the model's card value.
    required property var errorText
    required property var toolStatus
    required property string toolTitle
    required property var toolName
    required property var toolArgs
    required property var card
    required property bool hasCard
    required property string rowKind
    required property MarkdownDocument document
    required property bool streaming
    required property bool cutOff
    // How a cut-off reply ended, in the interface's words; empty for a whole one.
    required property string ending
    // A question sent with a selection, taken apart; empty for any other row.
    required property var quote
    property ChatMessageModel messages
    property Component body

    // A reply made but not yet laid out would stand at its buttons' height for a turn and move
    // every row after it twice.
    height: loader.status === Loader.Ready && !!loader.item && loader.item.laidOut !== false ? loader.item.height : messages.rowHeight(messageId, width)
    Component.onCompleted: {
        messages.holdDocument(messageId)
        ChatLog.appear(messageId, rowKind, messages.displayIndex(messageId))
    }
    Component.onDestruction: {
        // A row let go while its content is still being made stops making it: carried on, it
        // would be made into a context that is gone.
        loader.active = false
        ChatLog.disappear(messageId, rowKind, messages.displayIndex(messageId))
        messages.releaseDocument(messageId)
    }

    // Made in slices between frames: a screenful of replies made at once held the window when a
    // conversation opened, paged or scrolled.
    Loader {
        id: loader
        width: row.width
        asynchronous: true
        sourceComponent: row.body
        onHeightChanged: {
            if (status !== Loader.Ready)
                return
            // A reply's height before its text is laid out says nothing.
            if (item.laidOut !== false)
                row.messages.keepRowHeight(row.messageId, row.width, height)
            ChatLog.height(row.messageId, row.rowKind, height)
        }
    }
}
