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
    // Only the cards near the view are drawn.
    RowsInView { flick: screen.detailScrollProxy; repeater: rows }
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
            id: rows
            // From the first page each time the screen is made: the cards that fill the window
            // are made with it, later pages as the screen is scrolled near their end.
            model: screen.model.rowModelFromTop()
            delegate: GoalCard {
                tappable: screen.model.canOpenGoal
                onTap: screen.model.openGoal(goalId)
            }
        }
    }
}
