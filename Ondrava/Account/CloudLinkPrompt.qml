import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// The alert of another device's link request, over the root view; "允许" asks the owner first.
Item {
    id: root

    property var account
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

    // The alerts are made the first time one is shown, so a start without a request loads
    // none of their controls.
    OnDemandLoader {
        id: alertLoader
        sourceComponent: Component {
            Dialog {
                objectName: "link-prompt"
                parent: Overlay.overlay
                anchors.centerIn: parent
                modal: true
                closePolicy: Popup.NoAutoClose
                title: prompt.title
                Label {
                    width: 360
                    wrapMode: Text.Wrap
                    text: prompt.message
                }
                footer: DialogButtonBox {
                    Button {
                        objectName: "link-allow"
                        visible: prompt.canAllow
                        text: qsTr("允许")
                        DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                        onClicked: prompt.allow()
                    }
                    Button {
                        objectName: "link-deny"
                        text: qsTr("拒绝")
                        DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                        onClicked: prompt.deny()
                    }
                }
            }
        }
    }

    // After allowing: the second code to compare on the new device, until dismissed.
    OnDemandLoader {
        id: allowedLoader
        wanted: !!(root.account !== null && root.account !== undefined && root.account.allowedNotice !== "")
        sourceComponent: Component {
            Dialog {
                objectName: "link-allowed"
                parent: Overlay.overlay
                anchors.centerIn: parent
                modal: true
                visible: allowedLoader.wanted
                closePolicy: Popup.NoAutoClose
                Label {
                    width: 360
                    wrapMode: Text.Wrap
                    text: root.account ? root.account.allowedNotice : ""
                }
                footer: DialogButtonBox {
                    Button {
                        text: qsTr("好")
                        DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                        onClicked: root.account.dismissAllowedNotice()
                    }
                }
            }
        }
    }
}
