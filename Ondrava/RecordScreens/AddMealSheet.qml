import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// "记一餐": what was eaten, the meal type, a photo and the calories, typed or estimated.
SheetBody {
    id: sheet

    required property AddMealSheetModel model

    title: qsTr("记一餐")
    Row {
        spacing: 10
        LocalImage {
            objectName: "meal-photo"
            visible: sheet.model.image !== ""
            name: sheet.model.image
            size: 64
        }
        PressStyle {
            objectName: "meal-pick-photo"
            width: 64
            height: 64
            brightnessRadius: 10
            onClicked: sheet.model.pick = true
            Rectangle { anchors.fill: parent; radius: 10; color: Theme.fill }
            Column {
                anchors.centerIn: parent
                spacing: 4
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: IconSystem.source("camera")
                    sourceSize: Qt.size(18, 18)
                }
                Text { text: qsTr("选择照片"); font: Theme.small; color: Theme.inkSecondary }
            }
        }
    }
    ChipRow {
        objectName: "meal-types"
        width: parent ? parent.width : 0
        options: sheet.model.typeOptions
        selected: sheet.model.type
        onSelect: value => sheet.model.type = value
    }
    Field {
        objectName: "meal-desc"
        placeholder: qsTr("吃了什么，如：牛肉面一碗 + 卤蛋")
        text: sheet.model.desc
        onTextChanged: sheet.model.desc = text
    }
    Row {
        width: parent ? parent.width : 0
        spacing: 10
        Field {
            objectName: "meal-cal"
            width: parent.width - (estimateButton.visible ? estimateButton.width + 10 : 0)
            label: qsTr("热量 kcal")
            keyboard: "numberPad"
            text: sheet.model.cal
            onTextChanged: sheet.model.cal = text
        }
        PillButton {
            id: estimateButton
            objectName: "meal-estimate"
            anchors.bottom: parent.bottom
            visible: sheet.model.offersEstimate
            primary: false
            text: sheet.model.busy ? qsTr("估算中…") : qsTr("AI 估算")
            enabled: sheet.model.canEstimate
            onClicked: sheet.model.startEstimate()
        }
    }
    Text {
        objectName: "meal-advice"
        visible: sheet.model.advice !== ""
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        text: sheet.model.advice
        font: Theme.caption
        color: Theme.inkSecondary
    }
    PillButton {
        objectName: "meal-save"
        text: qsTr("保存")
        enabled: sheet.model.canSave
        onClicked: sheet.model.save()
    }
    ImageSourceModifier {
        isPresented: sheet.model.pick
        limit: 1
        onDismissRequested: sheet.model.pick = false
        onPicked: names => sheet.model.photoPicked(names.length > 0 ? names[0] : "")
    }
}
