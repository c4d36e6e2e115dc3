import QtQuick
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.QuickAsk

// A user message of the quick-ask conversation. One composed from a question and a selection
// shows the question as a bubble and the selection in a chip under it; any other is the
// chat's plain bubble.
Column {
    id: root
    objectName: "quickask-user"

    property string content
    property var imageNames: []
    property QuickAskController controller: null

    readonly property var parts: controller ? controller.parsePrompt(content) : ({})
    readonly property bool composed: parts.selection !== undefined

    spacing: 6
    width: parent ? parent.width : 300

    UserBubble {
        width: root.width
        content: root.composed ? root.parts.question : root.content
        imageNames: root.imageNames
    }

    Item {
        visible: root.composed
        width: root.width
        height: chip.height
        Rectangle {
            id: chip
            objectName: "quickask-user-selection"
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
                        objectName: "quickask-user-selection-label"
                        Layout.fillWidth: true
                        text: root.parts.appName ? qsTr("来自「%1」的选中文字").arg(root.parts.appName)
                                                 : qsTr("我选中的内容")
                        font: Theme.small
                        color: Theme.inkTertiary
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.parts.selection ?? ""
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
