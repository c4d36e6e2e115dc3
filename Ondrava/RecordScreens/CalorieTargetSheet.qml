import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// "每日热量目标": the user's own target, or the estimate again.
SheetBody {
    id: sheet

    required property CalorieTargetSheetModel model

    title: qsTr("每日热量目标")
    Field {
        objectName: "calorie-target-value"
        placeholder: sheet.model.placeholder
        keyboard: "numberPad"
        text: sheet.model.text
        // Only ASCII digits stay: the field shows what the model kept.
        onTextChanged: {
            sheet.model.text = text
            if (text !== sheet.model.text)
                text = sheet.model.text
        }
    }
    Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        text: qsTr("留空按身高、体重和年龄自动估算")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Row {
        spacing: 10
        PillButton {
            objectName: "calorie-target-save"
            text: qsTr("保存")
            onClicked: sheet.model.save()
        }
        PillButton {
            objectName: "calorie-target-auto"
            text: qsTr("恢复自动")
            primary: false
            onClicked: sheet.model.restoreAuto()
        }
    }
}
