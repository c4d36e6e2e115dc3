import QtQuick
import Ondrava.Kit
import Ondrava.Account

// The cloud model service in one paragraph, then the signed-in account or a sign-in button.
Column {
    id: root

    property CloudAccount account
    property bool signingIn: false

    spacing: 14
    width: parent ? parent.width : implicitWidth

    Text {
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("不用填 API Key，每天有免费额度。和同步不同，每次请求需要的内容会经过岚朵服务和模型服务商，这样模型才能回答；岚朵服务不保存、不记录这些内容。数字资产里的密码不会发送。")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Text {
        objectName: "cloud-signed-in"
        visible: !!(root.account && root.account.signedIn)
        width: root.width
        wrapMode: Text.Wrap
        text: root.account ? qsTr("已登录：%1").arg(root.account.displayEmail) : ""
        font: Theme.caption
        color: Theme.inkSecondary
    }
    PillButton {
        objectName: "cloud-sign-in"
        visible: !!(!(root.account && root.account.signedIn))
        full: true
        text: qsTr("登录后使用")
        onClicked: root.signingIn = true
    }
    ClosableSheet {
        isPresented: root.signingIn
        sheetWidth: 400
        onDismissRequested: root.signingIn = false
        content: Component {
            Column {
                padding: 20
                spacing: 14
                width: 400
                AccountBody {
                    width: 360
                    account: root.account
                    onDone: root.signingIn = false
                }
                PillButton {
                    width: 360
                    primary: false
                    text: qsTr("完成")
                    onClicked: root.signingIn = false
                }
            }
        }
    }
}
