import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// The notice of a device its circle went on without, what is wrong with the devices' word, and
// that this device's own keys are gone; nothing while none is.
Item {
    id: root

    required property SyncScreens services
    signal signInRequested()

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight
    visible: notices.shown || notices.trustText !== "" || notices.keysLost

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
            objectName: "keys-lost"
            visible: notices.keysLost
            width: column.width
            text: notices.keysLostText
            action: qsTr("重新配对")
            inset: true
            onTriggered: notices.pairAgain()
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
