import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// A device asks to join: who it is, the comparison code when known, approve or decline.
Column {
    id: root

    property string name
    property string platform
    property var sas: undefined        // a string, or absent
    property bool working: false
    property var title: undefined      // a string in place of the standard heading
    property string message
    property string approve
    signal approved()
    signal cancelled()

    readonly property string platformLabel: PairViews.platformLabel(platform)

    width: parent ? parent.width : implicitWidth
    spacing: 12

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: typeof root.title === "string" ? root.title : qsTr("「%1」请求加入同步圈").arg(root.name)
        font: Theme.title
        color: Theme.ink
    }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: root.platformLabel !== "" ? root.platformLabel + " · " + root.message : root.message
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Rectangle {
        visible: typeof root.sas === "string"
        width: parent.width
        height: sasColumn.implicitHeight + 28
        radius: 14
        color: Theme.fill
        Column {
            id: sasColumn
            y: 14
            width: parent.width
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("核对码")
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Text {
                objectName: "pair-sas"
                anchors.horizontalCenter: parent.horizontalCenter
                text: typeof root.sas === "string" ? root.sas : ""
                font.family: Theme.monospaceFamily
                font.pixelSize: 30
                font.weight: Font.DemiBold
                font.letterSpacing: 4
                color: Theme.ink
            }
            Text {
                objectName: "pair-sas-check"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("对方屏幕上显示的也是这 %n 位数字才继续", "", typeof root.sas === "string" ? root.sas.length : 0)
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
    }
    PillButton {
        objectName: "pair-approve"
        text: root.working ? qsTr("正在发送…") : root.approve
        full: true
        enabled: !root.working
        onClicked: root.approved()
    }
    PillButton {
        objectName: "pair-decline"
        text: qsTr("拒绝")
        primary: false
        full: true
        enabled: !root.working
        onClicked: root.cancelled()
    }
}
