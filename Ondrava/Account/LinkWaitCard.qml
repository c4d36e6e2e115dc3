import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// This device's link request: the code to compare while it waits, the confirmation code once
// the secret arrived, or the failure with a retry. Nothing otherwise. The account page, the
// sync section and the welcome place it.
Column {
    id: root

    property CloudAccount account

    readonly property bool confirming: !!(root.account && root.account.linkConfirmCode !== "")
    width: parent ? parent.width : implicitWidth
    spacing: 10
    // Whether there is anything to show; a host that shows the card elsewhere binds `visible`.
    readonly property bool shows: !!(root.account && (root.account.linkWaiting || root.account.linkFailed || confirming))
    visible: shows

    LinkWaitModel {
        id: link
        account: root.account
    }

    Item {
        objectName: "link-wait"
        visible: !!(root.account && (root.account.linkWaiting || root.confirming))
        width: root.width
        height: visible ? waiting.implicitHeight + 32 : 0
        Glass { anchors.fill: parent; radius: 18 }
        Column {
            id: waiting
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.confirming ? qsTr("确认码 %1：和允许的那台设备上显示的一致吗？").arg(root.account.linkConfirmCode)
                                      : qsTr("在你已登录的其他设备上确认")
                font: Theme.bodyMedium
                color: Theme.ink
            }
            Text {
                visible: !root.confirming
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("在已登录这个账号的手机或电脑上打开岚朵，会看到加入请求。请确认那边显示的核对码和这里一致，然后点「允许」。")
                font: Theme.body
                color: Theme.inkSecondary
            }
            Row {
                visible: !root.confirming
                width: parent.width
                spacing: 8
                Text {
                    text: qsTr("核对码")
                    font: Theme.caption
                    color: Theme.inkSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "link-wait-sas"
                    // Known once a device of the account answered; before that nothing is to compare.
                    text: root.account && root.account.linkSas !== "" ? root.account.linkSas : "······"
                    font.family: Theme.monospaceFamily
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                BusyIndicator {
                    running: !!(root.account && root.account.linkWaiting)
                    height: 24
                    width: 24
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            PillButton {
                objectName: "link-cancel"
                visible: !root.confirming
                text: qsTr("取消")
                primary: false
                onClicked: link.cancel()
            }
            Row {
                visible: root.confirming
                spacing: 10
                PillButton {
                    objectName: "link-confirm"
                    text: qsTr("一致，加入")
                    onClicked: link.confirm(true)
                }
                PillButton {
                    objectName: "link-mismatch"
                    text: qsTr("不一致")
                    primary: false
                    onClicked: link.confirm(false)
                }
            }
        }
    }

    Column {
        objectName: "link-failed"
        visible: !!(root.account && !root.account.linkWaiting && !root.confirming && root.account.linkFailed)
        width: root.width
        spacing: 10
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("没有收到确认：请求被拒绝或已过期。")
            font: Theme.body
            color: Theme.danger
        }
        PillButton {
            objectName: "link-retry"
            text: qsTr("再试一次")
            full: true
            enabled: !link.busy
            onClicked: link.retry()
        }
    }
}
