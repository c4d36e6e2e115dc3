import QtQuick
import QtQuick.Controls

// After allowing another device: the second code to compare on it, until dismissed.
Dialog {
    id: alert
    required property QtObject account   // CloudAccount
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
    }
}
