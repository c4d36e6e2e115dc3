import QtQuick
import Ondrava.Kit

// Shown when the other device did not finish its part of a join in time.
Block {
    id: root
    objectName: "wait-failed"

    property string title
    property string detail: qsTr("那台设备可能没联网，或者需要重新扫码")
    // False once waiting longer cannot help: the retry starts over instead.
    property bool canGoOn: true
    signal retry()
    signal close()

    filled: true
    padding: 24

    Column {
        width: parent.width
        spacing: 10
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            font: Theme.headline
            color: Theme.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.detail
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Item { width: 1; height: 4 }
        PillButton {
            objectName: "join-wait-more"
            text: root.canGoOn ? qsTr("再等等") : qsTr("重新邀请")
            primary: true
            full: true
            onClicked: root.retry()
        }
        PillButton {
            objectName: "join-wait-close"
            text: qsTr("关闭")
            primary: false
            full: true
            onClicked: root.close()
        }
    }
}
