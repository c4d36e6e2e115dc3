import QtQuick
import Ondrava.Kit
import Ondrava.Account

// Signed in by code into an account with a password: the password once opens the sync key.
Item {
    id: root

    property CloudAccount account
    property AccountPageModel page
    property string password

    width: parent ? parent.width : implicitWidth
    visible: !!(root.account && root.account.needsPassword)
    height: visible ? card.implicitHeight + 32 : 0

    Glass { anchors.fill: parent; radius: 18 }
    Column {
        id: card
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10
        Text {
            text: qsTr("输入密码开启同步")
            font: Theme.bodyMedium
            color: Theme.ink
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("你用验证码登录了这台设备。同步的数据是用密码加密的，输入一次密码后这台设备才会加入同步。")
            font: Theme.body
            color: Theme.inkSecondary
        }
        KeyField {
            objectName: "account-unlock-password"
            label: qsTr("密码")
            placeholder: qsTr("密码")
            text: root.password
            onEdited: value => root.password = value
        }
        Text {
            visible: !!(root.page && root.page.unlockError !== "")
            width: parent.width
            wrapMode: Text.Wrap
            text: root.page ? root.page.unlockError : ""
            font: Theme.caption
            color: Theme.danger
        }
        PillButton {
            objectName: "account-unlock"
            full: true
            text: root.page && root.page.unlockBusy ? qsTr("请稍候…") : qsTr("开启同步")
            enabled: !!(root.page && !root.page.unlockBusy && root.password !== "")
            onClicked: root.page.unlock(root.password)
        }
    }
    Connections {
        target: root.account
        ignoreUnknownSignals: true
        function onNeedsPasswordChanged() {
            if (!root.account.needsPassword)
                root.password = ""
        }
    }
}
