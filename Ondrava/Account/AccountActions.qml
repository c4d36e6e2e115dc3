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
        onClicked: root.askingLogout = true
    }
    PillButton {
        objectName: "account-delete"
        full: true
        primary: false
        danger: true
        text: qsTr("注销账号")
        onClicked: { root.page.clearSheet(); root.deleting = true }
    }

    // The questions of signing out, in the kit's own sheet.
    property bool askingLogout: false
    ChoiceSheet {
        objectName: "account-logout-confirm"
        isPresented: root.askingLogout
        onDismissRequested: root.askingLogout = false
        title: qsTr("退出登录")
        message: qsTr("退出登录后，这台设备会退出同步圈，其他设备的设备列表里不再有它。要保留这台设备上的数据吗？")
                 + (root.inFamily ? "\n\n" + qsTr("这台设备也会退出家庭『%1』，家人的资料会从本机移除，重新登录后会自动回来。").arg(root.familyLabel) : "")
        buttons: [
            {text: qsTr("退出并保留本机数据"), role: "", name: "account-logout-keep"},
            {text: qsTr("退出并清除本机数据"), role: "destructive", name: "account-logout-erase"},
            {text: qsTr("取消"), role: "cancel", name: "account-logout-cancel"}
        ]
        onChosen: index => root.page.signOut(index === 0, false)
    }
    ChoiceSheet {
        objectName: "account-leave-not-sent"
        isPresented: !!(root.page && root.page.leaveNotSent !== null && root.page.leaveNotSent !== undefined)
        onDismissRequested: if (root.page) root.page.forgetLeaveQuestion()
        title: qsTr("没能通知到其他设备")
        message: qsTr("可能没有网络。仍然退出的话，其他设备上会暂时还显示这台设备，可以在那边把它移除。")
        buttons: [
            {text: qsTr("仍然退出"), role: "destructive", name: "account-leave-anyway"},
            {text: qsTr("取消"), role: "cancel", name: "account-leave-cancel"}
        ]
        onChosen: {
            const keep = root.page.leaveNotSent
            root.page.forgetLeaveQuestion()
            if (keep !== null && keep !== undefined)
                root.page.signOut(keep, true)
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
