import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// Which account this device uses, how other devices join, and what is left to settle here.
Column {
    id: root

    property CloudAccount account
    property AccountPageModel page
    property string familyLabel: qsTr("家庭")
    property bool inFamily: false
    // False where the page's sync section carries the link card already.
    property bool showsLinkWait: true

    readonly property string familyText: qsTr("这台设备在家庭『%1』里，而这个账号已经有自己的同步数据。一个账号只能在一个家庭里：加入账号的同步前，这台设备要先退出这个家庭，家里的资料会在本机保留一份副本。").arg(familyLabel)
    spacing: 14
    width: parent ? parent.width : implicitWidth

    Text {
        objectName: "account-email-shown"
        width: root.width
        elide: Text.ElideMiddle
        text: root.account ? root.account.displayEmail : ""
        font: Theme.title
        color: Theme.ink
    }
    Text {
        width: root.width
        wrapMode: Text.Wrap
        text: root.account && !root.account.passwordAccount
              ? qsTr("在其他设备上登录这个账号后，在已登录的设备上点「允许」，它就会加入同步。数据在本机加密，我们读不到。")
              : qsTr("在其他设备上登录这个账号，就会自动加入同步。数据在本机加密，只有你的密码能解开。")
        font: Theme.body
        color: Theme.inkSecondary
    }
    Text {
        objectName: "account-key-problem"
        visible: !!(root.account && root.account.keyProblem !== "")
        width: root.width
        wrapMode: Text.Wrap
        text: root.account ? root.account.keyProblem : ""
        font: Theme.body
        color: Theme.danger
    }
    Text {
        visible: !!(root.account && root.account.syncStartError !== "")
        width: root.width
        wrapMode: Text.Wrap
        text: root.account ? root.account.syncStartError : ""
        font: Theme.caption
        color: Theme.danger
    }
    LinkWaitCard {
        account: root.account
        visible: shows && root.showsLinkWait
    }
    UnlockSyncCard {
        account: root.account
        page: root.page
    }
    CloudUsageLine {
        line: root.page ? root.page.usageLine : ""
    }

    Column {
        visible: !!(root.account && root.account.familyBlock)
        width: root.width
        spacing: 14
        Text {
            objectName: "account-family-block"
            width: root.width
            wrapMode: Text.Wrap
            text: root.familyText
            font: Theme.body
            color: Theme.danger
        }
        PillButton {
            objectName: "account-family-leave"
            full: true
            text: qsTr("退出家庭并加入账号的同步")
            enabled: !!(root.page && !root.page.busy)
            onClicked: root.page.leaveFamily()
        }
    }

    Column {
        visible: !!(root.account && root.account.conflict)
        width: root.width
        spacing: 14
        Text {
            width: root.width
            wrapMode: Text.Wrap
            text: qsTr("这台设备和账号用的不是同一个同步圈，请选择保留哪一个。")
            font: Theme.body
            color: Theme.danger
        }
        PillButton {
            objectName: "account-use-account"
            full: true
            text: qsTr("切换到账号的同步（合并本机数据）")
            enabled: !!(root.page && !root.page.busy)
            onClicked: root.inFamily ? leaveFamilyDialog.open() : root.page.resolveConflict(true)
        }
        PillButton {
            objectName: "account-use-device"
            full: true
            primary: false
            text: qsTr("用本机的同步覆盖账号")
            enabled: !!(root.page && !root.page.busy)
            onClicked: root.page.resolveConflict(false)
        }
    }

    Text {
        visible: !!(root.page && root.page.error !== "")
        width: root.width
        wrapMode: Text.Wrap
        text: root.page ? root.page.error : ""
        font: Theme.caption
        color: Theme.danger
    }

    Dialog {
        id: leaveFamilyDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("退出家庭并加入账号的同步")
        Label {
            width: 320
            wrapMode: Text.Wrap
            text: root.familyText
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("退出家庭并加入账号的同步")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    leaveFamilyDialog.close()
                    root.page.leaveFamily()
                }
            }
            Button {
                text: qsTr("取消")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }
}
