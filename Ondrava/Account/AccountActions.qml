import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// Password change, sign-out (asking whether this device keeps its data) and deletion.
Column {
    id: root

    property CloudAccount account
    property AccountPageModel page
    property string familyLabel: qsTr("家庭")
    property bool inFamily: false
    property bool changing: false
    property bool deleting: false

    spacing: 14
    width: parent ? parent.width : implicitWidth

    PillButton {
        objectName: "account-change-password"
        visible: !!(root.account && root.account.passwordAccount)
        full: true
        primary: false
        text: qsTr("修改密码")
        onClicked: { root.page.clearSheet(); root.changing = true }
    }
    PillButton {
        objectName: "account-logout"
        full: true
        primary: false
        text: root.page && root.page.leaving ? qsTr("正在退出同步圈…") : qsTr("退出登录")
        enabled: !!(root.page && !root.page.leaving)
        onClicked: logoutDialog.open()
    }
    PillButton {
        objectName: "account-delete"
        full: true
        primary: false
        danger: true
        text: qsTr("注销账号")
        onClicked: { root.page.clearSheet(); root.deleting = true }
    }

    Dialog {
        id: logoutDialog
        objectName: "account-logout-confirm"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("退出登录")
        Label {
            width: 340
            wrapMode: Text.Wrap
            text: qsTr("退出登录后，这台设备会退出同步圈，其他设备的设备列表里不再有它。要保留这台设备上的数据吗？")
                  + (root.inFamily ? "\n\n" + qsTr("这台设备也会退出家庭『%1』，家人的资料会从本机移除，重新登录后会自动回来。").arg(root.familyLabel) : "")
        }
        footer: DialogButtonBox {
            Button {
                objectName: "account-logout-keep"
                text: qsTr("退出并保留本机数据")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: { logoutDialog.close(); root.page.signOut(true, false) }
            }
            Button {
                objectName: "account-logout-erase"
                text: qsTr("退出并清除本机数据")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { logoutDialog.close(); root.page.signOut(false, false) }
            }
            Button {
                text: qsTr("取消")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }

    Dialog {
        id: notSentDialog
        objectName: "account-leave-not-sent"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: !!(root.page !== undefined && root.page !== null && root.page.leaveNotSent !== null && root.page.leaveNotSent !== undefined)
        title: qsTr("没能通知到其他设备")
        onClosed: if (root.page) root.page.forgetLeaveQuestion()
        Label {
            width: 340
            wrapMode: Text.Wrap
            text: qsTr("可能没有网络。仍然退出的话，其他设备上会暂时还显示这台设备，可以在那边把它移除。")
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("仍然退出")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    const keep = root.page.leaveNotSent
                    root.page.forgetLeaveQuestion()
                    if (keep !== null && keep !== undefined)
                        root.page.signOut(keep, true)
                }
            }
            Button {
                text: qsTr("取消")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: root.page.forgetLeaveQuestion()
            }
        }
    }

    ClosableSheet {
        isPresented: root.changing
        onDismissRequested: root.changing = false
        content: Component { ChangePasswordSheet { page: root.page; onDone: root.changing = false } }
    }
    ClosableSheet {
        isPresented: root.deleting
        onDismissRequested: root.deleting = false
        content: Component {
            DeleteAccountSheet {
                account: root.account
                page: root.page
                inFamily: root.inFamily
                familyLabel: root.familyLabel
                onDone: root.deleting = false
            }
        }
    }
}
