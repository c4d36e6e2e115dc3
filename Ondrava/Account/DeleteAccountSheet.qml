import QtQuick
import Ondrava.Kit
import Ondrava.Account

// Deleting the account everywhere; the records on each device stay.
Column {
    id: root

    property CloudAccount account
    property AccountPageModel page
    property bool inFamily: false
    property string familyLabel
    property string password
    signal done()

    readonly property bool needsPassword: !!(root.account && root.account.passwordAccount)
    readonly property real inner: width - 40
    padding: 20
    spacing: 14
    width: 360

    Text {
        text: qsTr("注销账号")
        font: Theme.title
        color: Theme.ink
    }
    Text {
        width: root.inner
        wrapMode: Text.Wrap
        text: qsTr("账号、加密的同步密钥、中继上的同步数据和用量记录都会删除，所有设备停止同步。各设备上的本机数据保留。")
        font: Theme.body
        color: Theme.inkSecondary
    }
    Text {
        visible: root.inFamily
        width: root.inner
        wrapMode: Text.Wrap
        text: qsTr("你也会退出家庭『%1』，家里的资料在本机保留一份副本。").arg(root.familyLabel)
        font: Theme.body
        color: Theme.inkSecondary
    }
    KeyField {
        visible: root.needsPassword
        width: root.inner
        label: qsTr("密码")
        text: root.password
        onEdited: value => root.password = value
    }
    Text {
        visible: !!(root.page && root.page.sheetError !== "")
        width: root.inner
        wrapMode: Text.Wrap
        text: root.page ? root.page.sheetError : ""
        font: Theme.caption
        color: Theme.danger
    }
    PillButton {
        objectName: "delete-confirm"
        width: root.inner
        danger: true
        text: qsTr("注销账号")
        enabled: !!(root.page && !root.page.sheetBusy && (!root.needsPassword || root.password !== ""))
        onClicked: root.page.deleteAccount(root.password)
    }
    PillButton {
        width: root.inner
        primary: false
        text: qsTr("取消")
        onClicked: root.done()
    }
    Connections {
        target: root.page ? root.page : null
        ignoreUnknownSignals: true
        function onSheetDone() { root.done() }
    }
}
