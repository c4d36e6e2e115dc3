import QtQuick
import Ondrava.Kit
import Ondrava.Account
import Ondrava.ModelScreens
import Ondrava.Shell

// The page of the cloud model service (route "modelProvider" with "ondrava_cloud").
DetailScreen {
    id: root

    property CloudAccount account
    property ServiceSettings settings
    property Navigator navigator
    property string serviceName: page.serviceName()

    objectName: "cloud-provider-screen"
    title: root.serviceName

    AccountPageModel {
        id: page
        account: root.account
    }

    Item {
        width: root.columnWidth
        height: column.height + 8
        Column {
            id: column
            x: 20
            y: 8
            width: parent.width - 40
            spacing: 14
            CloudProviderNote {
                width: column.width
                account: root.account
            }
            CloudUsageLine {
                width: column.width
                line: page.usageLine
            }
            PillButton {
                objectName: "cloud-make-current"
                visible: !!(root.account && root.account.signedIn && root.settings && root.settings.activeProvider !== "ondrava_cloud")
                full: true
                text: qsTr("设为当前")
                onClicked: {
                    root.settings.activeProvider = "ondrava_cloud"
                    Toaster.show(qsTr("已切换到 %1").arg(root.serviceName))
                }
            }
            PillButton {
                objectName: "cloud-open-account"
                visible: !!(root.account && root.account.signedIn)
                full: true
                primary: false
                text: qsTr("岚朵账号")
                onClicked: if (root.navigator) root.navigator.goTo("account", 0, "")
            }
        }
    }
}
