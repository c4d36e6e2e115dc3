import QtQuick
import Ondrava.Kit
import Ondrava.Account

// Signed in by code into an account with a password: the password once opens the sync key.
Item {
    id: root

    property CloudAccount account
    property AccountPageModel page
    property string password

    // While the password opens the key and the device joins, the card says how far it is.
    readonly property bool working: !!(root.page && root.page.unlockBusy)
    width: parent ? parent.width : implicitWidth
    visible: !!(root.account && root.account.needsPassword) || working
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
        LoadingState {
            objectName: "account-unlock-progress"
            visible: root.working
            size: "row"
            width: parent.width
            // The password is checked first (its key takes a moment to derive); then this device
            // takes the circle's data, as far as the sync pass has come.
            title: root.account && root.account.needsPassword ? qsTr("正在核对密码…") : qsTr("正在加入同步…")
            detail: root.account && !root.account.needsPassword && root.account.sync && root.account.sync.progress !== ""
                    ? root.account.sync.progress : qsTr("可能需要一会儿，请不要关闭岚朵")
        }
        KeyField {
            objectName: "account-unlock-password"
            visible: !root.working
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
            visible: !root.working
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
