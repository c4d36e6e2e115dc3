import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// The goal route: number 0 is the new-goal form, any other number that goal's page.
Loader {
    id: root

    property var route: null
    // Keeps the page's header actions clear of the window's toolbar.
    property real trailingInset: 0
    required property RecordScreens screens
    readonly property real number: route ? route.number : -1
    // The back arrow of the form or the goal's page.
    signal dismiss()

    sourceComponent: number < 0 ? null : number === 0 ? newGoal : detail
    Component {
        id: newGoal
        NewGoalScreen { model: root.screens.newGoal(); trailingInset: root.trailingInset; onDismiss: root.dismiss() }
    }
    Component {
        id: detail
        GoalDetailScreen { model: root.screens.goal(root.number); trailingInset: root.trailingInset; onDismiss: root.dismiss() }
    }
}
