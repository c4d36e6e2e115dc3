import QtQuick
import Ondrava.Kit
import Ondrava.Account

// No service address is built in: the user enters the address of the Ondrava server.
Column {
    id: root

    property AccountPageModel page
    property string address: root.page ? root.page.serverAddress : ""
    property string error

    spacing: 14
    width: parent ? parent.width : implicitWidth

    Text {
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("先填写岚朵服务器的地址（https，或本机的 http 地址），账号和同步都通过它。")
        font: Theme.body
        color: Theme.inkSecondary
    }
    Field {
        objectName: "account-server"
        width: root.width
        label: qsTr("服务器地址")
        placeholder: "https://ondrava.example.org"
        text: root.address
        onTextChanged: root.address = text
    }
    Text {
        visible: root.error !== ""
        width: root.width
        wrapMode: Text.Wrap
        text: root.error
        font: Theme.caption
        color: Theme.danger
    }
    PillButton {
        objectName: "account-server-save"
        full: true
        text: qsTr("保存")
        enabled: root.address.trim() !== ""
        onClicked: root.error = root.page.setServerAddress(root.address)
    }
}
