import QtQuick
import QtQuick.Controls
import Ondrava.Account

// The alert of another device's link request; "允许" asks the owner first.
Dialog {
    id: alert
    required property LinkPromptModel prompt

    objectName: "link-prompt"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: prompt.title
    Label {
        width: 360
        wrapMode: Text.Wrap
        text: alert.prompt.message
    }
    footer: DialogButtonBox {
        Button {
            objectName: "link-allow"
            visible: alert.prompt.canAllow
            text: qsTr("允许")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: alert.prompt.allow()
        }
        Button {
            objectName: "link-deny"
            text: qsTr("拒绝")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: alert.prompt.deny()
        }
    }
}
