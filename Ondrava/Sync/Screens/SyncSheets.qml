import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// The main window's sheet for opened device links: letting a new device in. A new request
// replaces the sheet shown.
Item {
    id: root

    required property SyncScreens services

    ClosableSheet {
        id: connectSheet
        objectName: "connect-device-sheet"
        property ConnectDeviceModel model: null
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
