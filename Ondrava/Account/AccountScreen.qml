import QtQuick
import Ondrava.Kit
import Ondrava.Account

// The page of the cloud account (route "account").
DetailScreen {
    id: root

    property CloudAccount account
    // The sync screens' block (SyncAccountBlock), handed in by the window.
    property Component syncBlock: null

    objectName: "account-screen"
    title: qsTr("岚朵账号")
    scrollId: "account-scroll"

    Item {
        objectName: "account-top"
        width: 1
        height: 0
    }
    Item {
        width: root.columnWidth
        height: content.height + 8
        AccountContent {
            id: content
            x: 20
            y: 8
            width: parent.width - 40
            account: root.account
            syncBlock: root.syncBlock
            onDone: root.dismiss()
        }
    }
    Connections {
        target: root.account
        ignoreUnknownSignals: true
        // A sign-in or sign-out changes what the page begins with: back to its top.
        function onEmailChanged() { root.detailScrollProxy.contentY = 0 }
    }
}
