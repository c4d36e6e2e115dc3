import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// A new goal: what, why, by when, and its steps, planned by the assistant or added by hand.
DetailScreen {
    id: screen

    required property NewGoalScreenModel model

    title: qsTr("新目标")
    bottomBar: Component {
        Item {
            implicitHeight: create.implicitHeight + 24
            PillButton {
                id: create
                objectName: "goal-create"
                x: 20
                y: 12
                width: parent.width - 40
                text: qsTr("创建目标")
                enabled: screen.model.canCreate
                onClicked: screen.model.create()
            }
        }
    }

    Column {
        width: parent.width
        spacing: 8

        Column {
            x: 20
            width: parent.width - 40
            topPadding: 4
            spacing: 16
            Field {
                objectName: "goal-title"
                label: qsTr("想达成什么")
                placeholder: qsTr("如：三个月内减重 5 公斤")
                text: screen.model.title
                onTextChanged: screen.model.title = text
            }
            Field {
                objectName: "goal-why"
                label: qsTr("为什么（可选）")
                placeholder: qsTr("动机能帮我给出更贴合的计划")
                multiline: true
                text: screen.model.why
                onTextChanged: screen.model.why = text
            }
            DateField {
                objectName: "goal-target"
                label: qsTr("期望完成日期")
                placeholder: qsTr("选择日期")
                value: screen.model.target
                onValueChanged: screen.model.target = value
            }
            PillButton {
                objectName: "goal-plan"
                visible: screen.model.offersPlan
                text: screen.model.planText
                primary: screen.model.steps.length === 0
                enabled: screen.model.canPlan
                onClicked: screen.model.plan()
            }
        }
        SectionTitle {
            visible: screen.model.showsStepsTitle
            width: parent.width
            text: qsTr("步骤")
        }
        Repeater {
            model: screen.model.steps
            delegate: Item {
                id: stepRow
                required property var modelData
                required property int index
                objectName: "goal-step-" + index
                width: parent ? parent.width : 0
                height: stepText.implicitHeight + 8
                Text {
                    x: 20
                    y: 4
                    width: 22
                    text: String(stepRow.index + 1)
                    font: Theme.caption
                    color: Theme.inkTertiary
                }
                Column {
                    id: stepText
                    x: 42
                    y: 4
                    width: parent.width - 42 - 20 - 30
                    spacing: 2
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: stepRow.modelData.title
                        font: Theme.body
                        color: Theme.ink
                    }
                    Text {
                        visible: stepRow.modelData.detail !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: stepRow.modelData.detail
                        font: Theme.caption
                        color: Theme.inkSecondary
                    }
                    Text {
                        visible: stepRow.modelData.due !== ""
                        text: stepRow.modelData.due
                        font: Theme.caption
                        color: Theme.inkTertiary
                    }
                }
                IconButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    y: 4
                    icon: "xmark"
                    label: qsTr("移除")
                    tint: Theme.inkTertiary
                    size: 13
                    onClicked: screen.model.removeStep(stepRow.index)
                }
            }
        }
        Row {
            x: 20
            width: parent.width - 40
            topPadding: 8
            spacing: 10
            Field {
                objectName: "goal-manual"
                width: parent.width - addStep.width - 10
                placeholder: qsTr("手动添加一步")
                text: screen.model.manual
                onTextChanged: screen.model.manual = text
            }
            PillButton {
                id: addStep
                objectName: "goal-add-step"
                anchors.bottom: parent.bottom
                text: qsTr("添加")
                primary: false
                enabled: screen.model.manual !== ""
                onClicked: screen.model.addManual()
            }
        }
    }
}
