import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// The "岚朵账号" page of the settings window: the account content in a scroll view of its own.
Flickable {
    id: root

    property var account

    objectName: "account-settings-page"
    contentWidth: width
    contentHeight: content.height + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    AccountContent {
        id: content
        x: 20
        y: 20
        width: root.width - 40
        account: root.account
    }
}
