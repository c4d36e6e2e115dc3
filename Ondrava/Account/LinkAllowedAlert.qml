import QtQuick
import QtQuick.Controls
import Ondrava.Account

// After allowing another device: the code to compare on it, until dismissed; when it differs
// there, the circle's key changes at once.
Dialog {
    id: alert
    required property CloudAccount account
    property bool wanted: false

    objectName: "link-allowed"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: wanted
    closePolicy: Popup.NoAutoClose
    Label {
        width: 360
        wrapMode: Text.Wrap
        text: alert.account.allowedNotice
    }
    footer: DialogButtonBox {
        Button {
            text: qsTr("好")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: alert.account.dismissAllowedNotice()
        }
        Button {
            objectName: "link-allowed-mismatch"
            text: qsTr("不一致")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: alert.account.mismatchAfterAllow()
        }
    }
}
