import QtQuick
import QtQuick.Controls
import Ondrava.Account

// The alert of other devices' link requests: the owner picks the one they started ("是我"),
// then compares the check digits; "允许" asks the owner first.
Dialog {
    id: alert
    required property LinkPromptModel prompt

    objectName: "link-prompt"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: prompt.title
    Column {
        width: 360
        spacing: 8
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: alert.prompt.message
        }
        Repeater {
            model: alert.prompt.picking ? alert.prompt.asks : []
            delegate: Row {
                id: askRow
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                spacing: 8
                Label {
                    width: askRow.width - pickButton.width - askRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: askRow.modelData.name
                }
                Button {
                    id: pickButton
                    objectName: "link-pick-" + askRow.index
                    text: qsTr("是我")
                    Accessible.name: qsTr("是我：%1").arg(askRow.modelData.name)
                    onClicked: alert.prompt.pick(askRow.modelData.id)
                }
            }
        }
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
            text: alert.prompt.picking && alert.prompt.asks.length > 1 ? qsTr("全部拒绝") : qsTr("拒绝")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: alert.prompt.deny()
        }
    }
}
