import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// One goal: progress, steps to tick off, a hand-over to the assistant, and delete.
DetailScreen {
    id: screen

    required property GoalDetailScreenModel model

    title: model.exists ? model.title : ""
    actions: Component {
        IconButton {
            objectName: "goal-delete"
            visible: screen.model.exists
            icon: "trash"
            label: qsTr("删除")
            tint: Theme.inkTertiary
            size: 19
            onClicked: screen.model.confirmDelete = true
        }
    }
    Component.onCompleted: model.appear()

    Column {
        width: parent.width
        visible: screen.model.exists
        spacing: 12

        Block {
            x: 20
            width: parent.width - 40
            Text {
                objectName: "goal-status"
                text: screen.model.statusLine
                font: Theme.small
                color: screen.model.finished ? Theme.accent : Theme.inkTertiary
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: screen.model.title
                font: Theme.title
                color: Theme.ink
            }
            Text {
                visible: screen.model.why !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: screen.model.why
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Text {
                visible: screen.model.targetLine !== ""
                text: screen.model.targetLine
                font: Theme.caption
                color: Theme.inkTertiary
            }
            ThinProgress {
                width: parent.width
                fraction: screen.model.progress
            }
        }
        PillButton {
            objectName: "goal-ask"
            x: 20
            text: qsTr("让岚朵帮我推进")
            onClicked: screen.model.ask()
        }
        SectionTitle { width: parent.width; text: qsTr("步骤") }
        Repeater {
            model: screen.model.steps
            delegate: Column {
                id: stepRow
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                Hairline { visible: stepRow.index > 0; width: parent.width; inset: 56 }
                Item {
                    objectName: "goal-step-" + stepRow.modelData.id
                    width: parent.width
                    height: stepColumn.implicitHeight + 24
                    Rectangle {
                        x: 20
                        y: 12
                        width: 22
                        height: 22
                        radius: 11
                        color: "transparent"
                        border.width: 1.5
                        border.color: stepRow.modelData.done ? Theme.accent : Theme.line
                        Text {
                            anchors.centerIn: parent
                            visible: stepRow.modelData.done
                            text: "✓"
                            font.pixelSize: 11
                            font.bold: true
                            color: Theme.accent
                        }
                    }
                    Column {
                        id: stepColumn
                        x: 56
                        y: 12
                        width: parent.width - 76
                        spacing: 2
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: stepRow.modelData.title
                            font.pixelSize: 15
                            font.strikeout: stepRow.modelData.done
                            color: stepRow.modelData.done ? Theme.inkTertiary : Theme.ink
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
                            color: stepRow.modelData.overdue ? Theme.danger : Theme.inkTertiary
                        }
                    }
                    TapHandler { onTapped: screen.model.toggle(stepRow.modelData.id) }
                }
            }
        }
    }

    ConfirmDeleteSheet {
        objectName: "goal-delete-sheet"
        isPresented: screen.model.confirmDelete
        title: qsTr("删除这个目标？")
        onConfirmed: screen.model.remove()
        onDismissRequested: screen.model.confirmDelete = false
    }
}
