import QtQuick
import Ondrava.Kit

// What the user sent: thumbnails, then the text in a tinted bubble at the trailing edge.
Column {
    id: root
    property string content
    property var imageNames: []

    spacing: 6
    width: parent ? parent.width : 300

    // Made only for a message with images: the thumbnails come with their full-screen pager.
    Loader {
        anchors.right: parent.right
        active: root.imageNames.length > 0
        visible: active
        sourceComponent: MessageImages { names: root.imageNames }
    }

    Item {
        visible: root.content.length > 0
        width: parent.width
        height: bubble.height
        Rectangle {
            id: bubble
            objectName: "user-bubble"
            anchors.right: parent.right
            width: Math.min(300, body.implicitWidth + 30)
            height: body.height + 22
            radius: 20
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
            TextEdit {
                id: body
                x: 15; y: 11
                width: Math.min(270, implicitWidth)
                text: root.content
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                font: Theme.body
                color: Theme.ink
            }
        }
    }
}
