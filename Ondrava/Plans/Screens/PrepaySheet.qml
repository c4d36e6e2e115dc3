import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// A loan's prepayment after a given period, shortening the term or lowering the instalments.
PlanSheet {
    id: root

    property PrepaySheetModel model: null

    title: qsTr("提前还款")

    Field {
        objectName: "prepay-amount"
        label: qsTr("提前还款金额（元）")
        placeholder: qsTr("如：100万")
        keyboard: "decimalPad"
        text: root.model ? root.model.amount : ""
        onTextChanged: if (root.model && root.model.amount !== text) root.model.amount = text
    }
    Field {
        objectName: "prepay-after"
        label: qsTr("在第几期之后")
        keyboard: "numberPad"
        text: root.model ? root.model.after : ""
        onTextChanged: if (root.model && root.model.after !== text) root.model.after = text
    }
    Segmented {
        objectName: "prepay-mode"
        visible: !!root.model && root.model.showMode
        width: parent.width
        options: [{ value: "shorten", label: qsTr("缩短期限") }, { value: "reduce", label: qsTr("减少月供") }]
        selected: root.model ? root.model.mode : "shorten"
        onSelect: value => root.model.mode = value
    }
    CheckLine { model: root.model }
    PillButton {
        objectName: "prepay-save"
        text: qsTr("保存")
        primary: true
        full: true
        enabled: !!root.model && root.model.canSave
        onClicked: root.model.save()
    }
}
