import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// "记一笔": spending or income, amount, category, note and day.
SheetBody {
    id: sheet

    required property AddExpenseSheetModel model

    title: qsTr("记一笔")
    Segmented {
        objectName: "expense-kind"
        options: [{ value: false, label: qsTr("支出") }, { value: true, label: qsTr("收入") }]
        selected: sheet.model.income
        onSelect: value => sheet.model.income = value
    }
    Field {
        objectName: "expense-amount"
        placeholder: "0.00"
        keyboard: "decimalPad"
        font: Theme.display
        text: sheet.model.amount
        onTextChanged: sheet.model.amount = text
    }
    // Eleven categories do not fit one line of the sheet: they wrap instead of scrolling
    // sideways, which a mouse cannot do.
    FlowLayout {
        objectName: "expense-categories"
        visible: !sheet.model.income
        width: parent.width
        spacing: 8
        Repeater {
            model: sheet.model.categories
            Chip {
                required property var modelData
                objectName: "expense-category-" + modelData.value
                text: modelData.label
                selected: sheet.model.category === modelData.value
                onClicked: sheet.model.category = modelData.value
            }
        }
    }
    Field {
        objectName: "expense-note"
        placeholder: qsTr("备注，如：午饭 牛肉面")
        text: sheet.model.note
        onTextChanged: sheet.model.note = text
    }
    DateField {
        objectName: "expense-date"
        label: qsTr("日期")
        placeholder: qsTr("选择日期")
        clearable: false
        value: sheet.model.date
        onValueChanged: sheet.model.date = value
    }
    PillButton {
        objectName: "expense-save"
        text: qsTr("保存")
        enabled: sheet.model.canSave
        onClicked: sheet.model.save()
    }
}
