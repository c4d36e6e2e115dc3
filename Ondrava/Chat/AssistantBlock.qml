import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// An assistant reply drawn from Markdown with its read-aloud button, or the failed turn
// with a retry button.
Column {
    id: root
    property string content
    // How the reply ended when it was cut off, drawn after its Markdown, never in it.
    property string ending
    property var errorText: null
    property bool streaming: false
    // The list the reply scrolls in: a long reply builds only what is near its visible part.
    property Item viewport: null
    // The reply already laid out (a streaming reply); else `content` is.
    property MarkdownDocument document: null
    // Its text has rows (laid out or guessed) and its height holds them: until then its height
    // is only the buttons', also while the column places rows it already has. Once laid out it
    // stays so: a streaming reply's text grows a turn before the column places it again, and
    // taken back to its guess for that turn the row shrank, the list pulled the view back past
    // the rows on screen and the view went blank.
    property bool laidOut: !!root.errorText
    readonly property bool placed: replyText.height > 0 && height >= replyText.height + buttons.height
    onPlacedChanged: if (placed) laidOut = true
    Component.onCompleted: if (placed) laidOut = true
    signal retry()
    signal speak()

    width: parent ? parent.width : 300
    spacing: 2

    Row {
        visible: root.errorText !== null && root.errorText !== undefined
        spacing: 8
        width: parent.width
        SymbolImage { width: 14; height: 14; symbol: "exclamationmark.circle"; color: Theme.danger; anchors.verticalCenter: parent.verticalCenter }
        Text {
            width: parent.width - 80
            anchors.verticalCenter: parent.verticalCenter
            text: root.errorText ? root.errorText : ""
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.danger
        }
        Text {
            objectName: "chat-retry"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("重试")
            font: Theme.caption
            color: Theme.accent
            Accessible.ignored: !visible
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: root.errorText ? root.errorText : ""
            Accessible.onPressAction: root.retry()
            TapHandler { onTapped: root.retry() }
        }
    }

    MarkdownText {
        id: replyText
        objectName: root.streaming ? "reply-streaming" : "reply-text"
        visible: !root.errorText
        width: parent.width
        text: root.content
        color: Theme.ink
        viewport: root.viewport
        document: root.document
        streaming: root.streaming
        // Read out as one plain text; a reply of megabytes is read as its start.
        Accessible.ignored: !visible
        Accessible.role: Accessible.StaticText
        Accessible.name: root.content.length > 20000 ? ChatClipboard.plainText(root.content.substring(0, 20000)) + "…"
                                                     : ChatClipboard.plainText(root.content)
        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: !root.streaming
            onTapped: {
                // Made when asked for: a menu made with every reply took a good part of the
                // time each reply took to appear.
                const menu = copyMenu.createObject(replyText)
                menu.closed.connect(() => menu.destroy())
                menu.popup()
            }
        }
    }

    Text {
        objectName: "reply-ending"
        visible: !root.errorText && root.ending.length > 0
        width: parent.width
        topPadding: 4
        text: root.ending
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.inkSecondary
    }

    Component {
        id: copyMenu
        Menu {
            objectName: "reply-copy-menu"
            MenuItem {
                objectName: "reply-copy"
                text: qsTr("复制")
                onTriggered: {
                    ChatClipboard.copyPlain(root.content)
                    Toaster.show(qsTr("已复制"))
                }
            }
        }
    }

    Item {
        id: buttons
        visible: !root.errorText
        width: parent.width
        height: 28
        Rectangle {
            visible: root.streaming
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 4; radius: 2
            color: Theme.accent
            // Runs only while the reply streams: a looping animation keeps the window redrawing.
            SequentialAnimation on opacity {
                running: root.streaming
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 0.25; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 0.25; to: 1; duration: 600; easing.type: Easing.InOutQuad }
            }
        }
        IconButton {
            visible: !root.streaming
            objectName: "reply-speak"
            icon: "speaker.wave.2"
            label: qsTr("朗读")
            tint: Theme.inkFaint
            size: 13
            width: 28; height: 28
            onClicked: root.speak()
        }
    }
}
