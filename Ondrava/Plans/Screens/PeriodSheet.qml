import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// One period: the payment recorded for it with a two-step undo, why it counts as paid
// without a record, or the amount actually paid.
Item {
    id: root

    property PlanDetailModel detail: null
    property bool confirming: false
    readonly property var sheet: detail ? detail.periodSheet : ({})
    readonly property string mode: sheet.mode || ""
    readonly property string identity: detail ? detail.sheet : ""

    // Every newly opened period starts at the first step of the undo.
    onIdentityChanged: confirming = false

    implicitWidth: 480
    implicitHeight: mode === "amount" ? amount.implicitHeight : body.implicitHeight

    AmountSheet {
        id: amount
        visible: root.mode === "amount"
        anchors.fill: parent
        model: root.mode === "amount" && root.detail ? root.detail.sheetModel : null
    }
    PlanSheet {
        id: body
        visible: root.mode !== "amount"
        anchors.fill: parent
        title: root.sheet.title || ""

        Text {
            objectName: "period-line"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.sheet.line || ""
            font: Theme.body
            color: Theme.inkSecondary
        }
        PillButton {
            objectName: "period-undo"
            visible: root.mode === "recorded" && !root.confirming
            text: qsTr("撤销已还")
            primary: false
            danger: true
            full: true
            onClicked: root.confirming = true
        }
        Text {
            objectName: "period-note"
            visible: root.mode === "recorded" && root.confirming
            width: parent.width
            wrapMode: Text.Wrap
            text: root.sheet.note || ""
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Row {
            visible: root.mode === "recorded" && root.confirming
            spacing: 10
            PillButton {
                objectName: "period-cancel"
                text: qsTr("取消")
                primary: false
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.confirming = false
            }
            PillButton {
                objectName: "period-undo-confirm"
                text: qsTr("撤销已还")
                primary: true
                danger: true
                enabled: !!root.detail && !root.detail.busy
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.detail.undoPayment(root.sheet.entryId)
            }
        }
    }
}
