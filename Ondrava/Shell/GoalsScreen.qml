import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The goals entry: open goals with their progress and next step.
DetailScreen {
    id: screen

    required property GoalsScreenModel model

    title: qsTr("目标")
    // A long list grows as the view nears its end.
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model }
    actions: model.canOpenGoal ? addButton : null
    Component {
        id: addButton
        IconButton {
            objectName: "goals-add"
            icon: "plus"
            label: qsTr("新目标")
            tint: Theme.ink
            size: 19
            onClicked: screen.model.openGoal(0)
        }
    }

    EmptyState {
        visible: screen.model.rowModel.count === 0
        text: qsTr("告诉我一个想达成的目标，我帮你拆成计划并跟进。")
        action: screen.model.canOpenGoal ? qsTr("设定目标") : undefined
        onTriggered: screen.model.openGoal(0)
    }
    Column {
        x: 20
        width: parent.width - 40
        topPadding: 8
        spacing: 10
        visible: screen.model.rowModel.count > 0
        Repeater {
            model: screen.model.rowModel
            // The goals on screen are made with the list, the others in the frames after.
            delegate: LazyRow {
                id: lazyGoal
                required property var row
                // About eight cards fill the window's column at first.
                eager: lazyGoal.index < 8
                estimate: 92
                content: Component {
                    Block {
                        id: goalRow
                        readonly property var modelData: lazyGoal.row
                        objectName: "goal-" + modelData.id
                        width: lazyGoal.width
                        padding: 16
                        tappable: screen.model.canOpenGoal
                        onTap: screen.model.openGoal(goalRow.modelData.id)
                        // The spaces between the lines are the texts' own padding: a card is
                        // made with its screen, and every item of it counts.
                        Text {
                            id: goalTitle
                            width: parent.width
                            rightPadding: progress.width + 8
                            bottomPadding: 10
                            elide: Text.ElideRight
                            text: goalRow.modelData.title
                            font: Theme.bodyMedium
                            color: Theme.ink
                            Text {
                                id: progress
                                x: parent.width - width
                                text: goalRow.modelData.progress
                                font: Theme.caption
                                color: goalRow.modelData.finished ? Theme.accent : Theme.inkSecondary
                            }
                        }
                        ThinProgress {
                            width: parent.width
                            fraction: goalRow.modelData.fraction
                        }
                        Text {
                            width: parent.width
                            visible: goalRow.modelData.hasNext
                            topPadding: 8
                            elide: Text.ElideRight
                            text: qsTr("下一步：") + goalRow.modelData.next
                            font: Theme.caption
                            color: Theme.inkSecondary
                        }
                    }
                }
            }
        }
    }
}
