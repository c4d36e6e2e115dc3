import QtQuick
import QtQuick.Controls
import Ondrava.Shell

// The update offer over the main window; its loader makes it when the first offer comes.
Item {
    id: offer

    required property UpdateAlert updateAlert

    Dialog {
        id: updateDialog
        objectName: "update-alert"
        anchors.centerIn: parent
        modal: true
        visible: offer.updateAlert.showing
        title: offer.updateAlert.message
        closePolicy: Popup.CloseOnEscape

        Label {
            text: offer.updateAlert.detail
        }

        footer: DialogButtonBox {
            Button {
                objectName: "update-download"
                text: qsTr("去下载")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "update-later"
                text: qsTr("以后再说")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: offer.updateAlert.download()
        onRejected: offer.updateAlert.later()
    }
}
