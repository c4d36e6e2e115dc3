import QtQuick
import Ondrava.Kit
import Ondrava.Family

// What family sharing is, and the way in: create or join, or sign in first.
DetailScreen {
    id: screen

    required property FamilyHomeScreens services

    title: qsTr("家庭")

    Column {
        x: 20
        width: parent.width - 40
        topPadding: 8
        spacing: 14

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("放进家庭的人和他的证件，家里每个人都能看到和修改。对话、记忆、记账等其他内容不会共享。")
            font: Theme.body
            color: Theme.inkSecondary
        }
        Item { width: 1; height: 8; visible: screen.services.signedIn }
        PillButton {
            objectName: "family-create"
            visible: screen.services.signedIn
            full: true
            text: qsTr("创建家庭")
            onClicked: screen.services.go("familyCreate")
        }
        PillButton {
            objectName: "family-join"
            visible: screen.services.signedIn
            full: true
            primary: false
            text: qsTr("加入家庭")
            onClicked: screen.services.go("familyJoin")
        }
        Text {
            objectName: "family-need-account"
            visible: !screen.services.signedIn
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("家庭在几个人之间同步资料，需要先登录岚朵账号。登录后，你的其他设备也会自动加入同一个家庭。")
            font: Theme.body
            color: Theme.ink
        }
        Item { width: 1; height: 8; visible: !screen.services.signedIn }
        PillButton {
            objectName: "family-sign-in"
            visible: !screen.services.signedIn
            full: true
            text: qsTr("登录岚朵账号")
            onClicked: screen.services.go("account")
        }
    }
}
