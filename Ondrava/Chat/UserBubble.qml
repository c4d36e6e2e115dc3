import QtQuick
import QtQuick.Layouts
import Ondrava.Kit

// What the user sent: thumbnails, then the text in a tinted bubble at the trailing edge. A
// question sent with another application's selection shows the question in the bubble and the
// selection in a chip under it.
Column {
    id: root
    property string content
    property var imageNames: []
    // The message taken apart ({question, selection, appName}), or empty.
    property var quote: ({})
    readonly property bool quoted: !!root.quote && root.quote.selection !== undefined
    readonly property string shownText: quoted ? root.quote.question : root.content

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
        visible: root.shownText.length > 0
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
                text: root.shownText
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                font: Theme.body
                color: Theme.ink
            }
        }
    }

    Item {
        visible: root.quoted
        width: parent.width
        height: chip.height
        Rectangle {
            id: chip
            objectName: "user-selection"
            anchors.right: parent.right
            width: Math.min(360, chipRow.implicitWidth + 20)
            height: chipRow.implicitHeight + 16
            radius: 12
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.045)
            RowLayout {
                id: chipRow
                x: 10; y: 8
                width: chip.width - 20
                spacing: 8
                Rectangle {
                    Layout.preferredWidth: 3
                    Layout.fillHeight: true
                    radius: 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 330
                    spacing: 2
                    Text {
                        objectName: "user-selection-label"
                        Layout.fillWidth: true
                        text: root.quoted && root.quote.appName ? qsTr("来自「%1」的选中文字").arg(root.quote.appName)
                                                               : qsTr("我选中的内容")
                        font: Theme.small
                        color: Theme.inkTertiary
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "user-selection-text"
                        Layout.fillWidth: true
                        text: root.quoted ? root.quote.selection : ""
                        font: Theme.caption
                        color: Theme.inkSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
