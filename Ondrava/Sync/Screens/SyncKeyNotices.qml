import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// The notice of a device its circle went on without; nothing while it is in its circle.
Item {
    id: root

    required property SyncScreens services
    signal signInRequested()

    width: parent ? parent.width : implicitWidth
    implicitHeight: notices.shown ? card.implicitHeight : 0
    visible: notices.shown

    SyncKeyNoticesModel {
        id: notices
        services: root.services
    }
    SyncNoticeCard {
        id: card
        objectName: "cut-off"
        visible: notices.shown
        width: root.width
        text: notices.text
        action: notices.action
        inset: true
        onTriggered: notices.signedIn ? notices.checkNow() : root.signInRequested()
    }
}
