import QtQuick
import Ondrava.Kit
import Ondrava.Account

// The alert of another device's link request, over the root view; "允许" asks the owner first.
Item {
    id: root

    property CloudAccount account
    property bool active: false

    LinkPromptModel {
        id: prompt
        account: root.account
        active: root.active
    }

    function follow() {
        if (prompt.showing)
            alertLoader.made = true
        if (!alertLoader.item)
            return
        if (prompt.showing)
            alertLoader.item.open()
        else
            alertLoader.item.close()
    }
    Connections {
        target: prompt
        function onAskChanged() { root.follow() }
    }
    Component.onCompleted: follow()

    // The alerts are made the first time one is shown, and read by address then, so a start
    // without a request loads none of their controls.
    OnDemandLoader {
        id: alertLoader
        address: Qt.resolvedUrl("LinkRequestAlert.qml")
        initialProperties: ({"prompt": prompt})
    }

    // After allowing: the second code to compare on the new device, until dismissed.
    OnDemandLoader {
        id: allowedLoader
        wanted: !!(root.account !== null && root.account !== undefined && root.account.allowedNotice !== "")
        address: Qt.resolvedUrl("LinkAllowedAlert.qml")
        initialProperties: ({"account": root.account})
        Binding {
            target: allowedLoader.item
            property: "wanted"
            value: allowedLoader.wanted
            when: allowedLoader.item !== null
        }
    }
}
