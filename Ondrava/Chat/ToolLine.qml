import QtQuick
import Ondrava.Kit

// A tool call of the assistant: the confirmation block while it waits for the user,
// afterwards one quiet line with its outcome.
Item {
    id: root
    property string title
    property var status: null
    // The program ended while the call ran: what it was about to do, its outcome unknown.
    property bool cutOff: false
    property bool busy: false
    signal resolve(bool approved)

    readonly property bool pending: status === "pending"
    width: parent ? parent.width : 300
    height: pending ? block.height : line.height

    Block {
        id: block
        objectName: "chat-approval"
        visible: root.pending
        filled: true
        padding: 16
        width: parent.width
        Column {
            width: parent.width
            spacing: 0
            Text { text: qsTr("需要你确认"); font: Theme.overline; color: Theme.accent }
            Text { topPadding: 6; width: parent.width; wrapMode: Text.Wrap; text: root.title; font: Theme.bodyMedium; color: Theme.ink }
            Text { topPadding: 4; width: parent.width; wrapMode: Text.Wrap; text: qsTr("确认后会打开对应的系统界面，最终由你完成。"); font: Theme.caption; color: Theme.inkSecondary }
            Item { width: 1; height: 14 }
            Row {
                spacing: 10
                PillButton { objectName: "chat-approve"; text: qsTr("允许"); primary: true; icon: "checkmark"; enabled: !root.busy; onClicked: root.resolve(true) }
                PillButton { objectName: "chat-refuse"; text: qsTr("拒绝"); primary: false; enabled: !root.busy; onClicked: root.resolve(false) }
            }
        }
    }

    Rectangle {
        id: line
        visible: !root.pending
        width: Math.min(parent.width, lineRow.implicitWidth + 24)
        height: lineRow.implicitHeight + 14
        radius: height / 2
        color: Theme.glassFill
        Row {
            id: lineRow
            x: 12; y: 7
            spacing: 8
            readonly property bool ok: root.status === "auto" || root.status === "approved"
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 10; height: 10
                symbol: lineRow.ok ? "checkmark" : root.status === "rejected" ? "xmark" : root.status === "denied" ? "nosign" : "exclamationmark.circle"
                color: lineRow.ok ? Theme.accent : (root.status === "rejected" || root.status === "denied") ? Theme.inkFaint : Theme.danger
            }
            Text {
                objectName: "chat-tool-line"
                width: Math.min(implicitWidth, root.width - 50)
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font: Theme.caption
                color: Theme.inkSecondary
                text: (root.cutOff ? qsTr("被中断，结果未知 · ") : lineRow.ok ? "" : root.status === "rejected" ? qsTr("已取消 · ")
                       : root.status === "denied" ? qsTr("已禁止 · ") : qsTr("未完成 · ")) + root.title
            }
        }
    }
}
