import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// One amount in yuan; "保存" hands it to the caller, which closes the sheet.
PlanSheet {
    id: root

    property AmountSheetModel model: null

    title: model ? model.title : ""

    Text {
        visible: !!root.model && root.model.note.length > 0
        width: parent.width
        wrapMode: Text.Wrap
        text: root.model ? root.model.note : ""
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Field {
        objectName: "amount-text"
        placeholder: "0.00"
        keyboard: "decimalPad"
        font: Theme.display
        text: root.model ? root.model.text : ""
        onTextChanged: if (root.model && root.model.text !== text) root.model.text = text
    }
    Text {
        objectName: "amount-error"
        visible: !!root.model && root.model.error.length > 0
        text: root.model ? root.model.error : ""
        font: Theme.caption
        color: Theme.danger
    }
    PillButton {
        objectName: "amount-save"
        text: qsTr("保存")
        primary: true
        full: true
        enabled: !!root.model && root.model.canSave
        onClicked: root.model.save()
    }
}
