import QtQuick
import Ondrava.Chat

// One row of the quick-ask conversation around the view its type takes (`sourceComponent`);
// while it lives it holds the document the reply streamed into, so the stored reply keeps it.
Loader {
    id: row
    required property double messageId
    required property string role
    required property string content
    // A list of picture names.
    required property var imageNames
    // The error and the tool's status are undefined where the row has none, which the views
    // tell from an empty text; the card is the model's card value.
    required property var errorText
    required property var toolStatus
    required property string toolTitle
    required property var card
    required property MarkdownDocument document
    required property bool streaming
    required property bool cutOff
    // A question sent with a selection, taken apart; empty for any other row.
    required property var quote
    property ChatMessageModel messages

    Component.onCompleted: if (messages) messages.holdDocument(messageId)
    Component.onDestruction: if (messages) messages.releaseDocument(messageId)
}
