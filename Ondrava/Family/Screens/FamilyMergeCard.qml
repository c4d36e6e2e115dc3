import QtQuick
import Ondrava.Kit
import Ondrava.Family

// Asks whether a private person and a family person are the same one.
Item {
    id: root

    // {privateUid, familyUid, question}
    required property var pair
    property bool busy: false
    signal answered(bool merge)

    objectName: "merge-card"
    width: parent ? parent.width : implicitWidth
    implicitHeight: card.height + 12

    Rectangle {
        id: card
        x: 16
        y: 6
        width: root.width - 32
        height: column.implicitHeight + 32
        radius: 22
        color: Theme.accentSoft
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.pair.question
                font: Theme.bodyMedium
                color: Theme.ink
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("合并后，私人记录的证件放进家庭，空着的信息补上，私人记录删除。")
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                Text {
                    objectName: "merge-no"
                    text: qsTr("不是")
                    font: Theme.bodyMedium
                    color: Theme.inkSecondary
                    opacity: root.busy ? 0.4 : 1
                    padding: 6
                    TapHandler {
                        enabled: !root.busy
                        onTapped: {
                            root.busy = true
                            root.answered(false)
                        }
                    }
                }
                Text {
                    objectName: "merge-yes"
                    text: qsTr("合并")
                    font: Theme.bodyMedium
                    color: Theme.accent
                    opacity: root.busy ? 0.4 : 1
                    padding: 6
                    TapHandler {
                        enabled: !root.busy
                        onTapped: {
                            root.busy = true
                            root.answered(true)
                        }
                    }
                }
            }
        }
    }
}
