import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// A loan's new annual rate from a given period on.
PlanSheet {
    id: root

    property RateSheetModel model: null

    title: qsTr("调整利率")

    Field {
        objectName: "rate-rate"
        label: qsTr("新的年利率（%）")
        placeholder: "3.1"
        keyboard: "decimalPad"
        text: root.model ? root.model.rate : ""
        onTextChanged: if (root.model && root.model.rate !== text) root.model.rate = text
    }
    Field {
        objectName: "rate-from"
        label: qsTr("从第几期起")
        keyboard: "numberPad"
        text: root.model ? root.model.from : ""
        onTextChanged: if (root.model && root.model.from !== text) root.model.from = text
    }
    CheckLine { model: root.model }
    PillButton {
        objectName: "rate-save"
        text: qsTr("保存")
        primary: true
        full: true
        enabled: !!root.model && root.model.canSave
        onClicked: root.model.save()
    }
}
