import QtQuick
import Ondrava.Kit
import Ondrava.Account

// The current and a new password; the other devices sign in again afterwards.
Column {
    id: root

    property AccountPageModel page
    property string oldPassword
    property string newPassword
    signal done()

    padding: 20
    // Its title row leaves the corner free for the sheet's close button, so no strip goes above it.
    readonly property bool sheetHasTitleRow: true
    spacing: 14
    width: 360

    readonly property real inner: width - 40

    Text {
        text: qsTr("修改密码")
        font: Theme.title
        color: Theme.ink
    }
    KeyField {
        width: root.inner
        label: qsTr("当前密码")
        text: root.oldPassword
        onEdited: value => root.oldPassword = value
    }
    KeyField {
        width: root.inner
        label: qsTr("新密码")
        placeholder: qsTr("至少 8 位")
        text: root.newPassword
        onEdited: value => root.newPassword = value
    }
    Text {
        width: root.inner
        wrapMode: Text.Wrap
        text: qsTr("其他设备需要重新登录，本机数据不受影响。")
        font: Theme.caption
        color: Theme.inkSecondary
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
        objectName: "password-save"
        width: root.inner
        text: qsTr("保存")
        enabled: !!(root.page && !root.page.sheetBusy && root.oldPassword !== "" && root.page.characterCount(root.newPassword) >= 8)
        onClicked: root.page.changePassword(root.oldPassword, root.newPassword)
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
