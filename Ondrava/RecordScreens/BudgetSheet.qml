import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// "每月预算": an empty or unreadable field saves no budget.
SheetBody {
    id: sheet

    required property BudgetSheetModel model

    title: qsTr("每月预算")
    Field {
        objectName: "budget-value"
        placeholder: qsTr("如 5000")
        keyboard: "numberPad"
        font: Theme.title
        text: sheet.model.value
        onTextChanged: sheet.model.value = text
    }
    PillButton {
        objectName: "budget-save"
        text: qsTr("保存")
        onClicked: sheet.model.save()
    }
}
