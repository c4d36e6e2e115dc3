import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// What the account screen shows of sync: the cut-off notice, the illustration while signed
// out, and the "多设备同步" section where the account screen's rule allows it.
Column {
    id: root

    required property SyncScreens services
    property bool signedIn: false
    property bool showSection: false
    // The account's card of a device link waiting for approval.
    property Component linkWaitCard: null
    signal signInRequested()

    width: parent ? parent.width : implicitWidth
    spacing: 14

    SyncKeyNotices {
        width: parent.width
        services: root.services
        onSignInRequested: root.signInRequested()
    }
    SyncIllustration {
        objectName: "sync-illustration"
        visible: !root.signedIn
        width: parent.width
    }
    Loader {
        width: parent.width
        active: root.showSection
        visible: active
        sourceComponent: SyncSection {
            services: root.services
            linkWaitCard: root.linkWaitCard
        }
    }
}
