import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// The main window's sheets for opened links: joining a pairing link's circle, and letting a
// new device in from its device link. A new request replaces the sheet shown.
Item {
    id: root

    required property SyncScreens services

    ClosableSheet {
        id: joinSheet
        objectName: "join-confirm-sheet"
        property var model: null
        property string pairing
        isPresented: model !== null
        sheetWidth: 480
        content: model !== null ? joinBody : null
        // Not while a join runs or its result shows.
        onDismissRequested: if (model && !model.working && model.joinedNote === "") root.services.closePairing()
        Component {
            id: joinBody
            JoinConfirmSheet {
                model: joinSheet.model
                onCloseRequested: root.services.closePairing()
            }
        }
    }
    ClosableSheet {
        id: connectSheet
        objectName: "connect-device-sheet"
        property var model: null
        property string linking
        isPresented: model !== null
        sheetWidth: 480
        content: model !== null ? connectBody : null
        onDismissRequested: if (model && model.phase !== "sending") root.services.closeLinking()
        Component {
            id: connectBody
            ConnectDeviceSheet {
                model: connectSheet.model
                onCloseRequested: root.services.closeLinking()
            }
        }
    }
    Connections {
        target: root.services
        function onRoutesChanged() { root.refresh() }
    }
    Component.onCompleted: refresh()

    function refresh() {
        const pairing = services.pairingId
        if (pairing === "")
            joinSheet.model = null
        else if (!joinSheet.model || joinSheet.pairing !== pairing) {
            joinSheet.model = null
            joinSheet.model = services.makeJoinModel()
            joinSheet.pairing = pairing
        }
        const linking = services.linkingId
        if (linking === "")
            connectSheet.model = null
        else if (!connectSheet.model || connectSheet.linking !== linking) {
            connectSheet.model = null
            connectSheet.model = services.makeConnectModel()
            connectSheet.linking = linking
        }
    }
}
