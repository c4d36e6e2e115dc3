import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// The notice of a device its circle went on without, and what is wrong with the devices'
// word; nothing while neither is.
Item {
    id: root

    required property SyncScreens services
    signal signInRequested()

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight
    visible: notices.shown || notices.trustText !== ""

    SyncKeyNoticesModel {
        id: notices
        services: root.services
    }
    Column {
        id: column
        width: root.width
        SyncNoticeCard {
            id: card
            objectName: "cut-off"
            visible: notices.shown
            width: column.width
            text: notices.text
            action: notices.action
            inset: true
            onTriggered: notices.signedIn ? notices.checkNow() : root.signInRequested()
        }
        SyncNoticeCard {
            objectName: "trust"
            visible: notices.trustText !== ""
            width: column.width
            text: notices.trustText
            action: qsTr("知道了")
            inset: true
            onTriggered: notices.dismissTrust()
        }
    }
}
