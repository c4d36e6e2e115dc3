import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The explore tab: goals with their progress, the card library and starter questions.
TabScreen {
    id: screen

    required property ExploreScreenModel model
    readonly property GoalRowsModel goalRows: model.goalRowsFromTop()

    title: qsTr("探索")
    subtitle: qsTr("卡片、目标与灵感")
    // The goals grow as the view nears their end, before the card library below them.
    ShowMoreNearEnd { flick: screen.scrollProxy; model: screen.model; end: goalColumn }

    SectionTitle {
        width: parent.width
        text: qsTr("目标")
        action: screen.model.canOpenGoal ? qsTr("新目标") : undefined
        actionId: "explore-new-goal"
        onTriggered: screen.model.newGoal()
    }
    EmptyState {
        width: parent.width
        visible: screen.goalRows.count === 0
        text: qsTr("告诉我一个想达成的目标，我帮你拆成计划并跟进。")
        action: screen.model.canOpenGoal ? qsTr("设定目标") : undefined
        onTriggered: screen.model.newGoal()
    }
    Column {
        id: goalColumn
        x: 20
        width: parent.width - 40
        spacing: 10
        visible: screen.goalRows.count > 0
        Repeater {
            // The goals screen's own cards: the cards that fill the window are made with the tab,
            // later pages as it is scrolled near their end.
            model: screen.goalRows
            delegate: GoalCard {
                objectName: "explore-goal-" + goalId
                tappable: screen.model.canOpenGoal
                onTap: screen.model.openGoal(goalId)
            }
        }
    }

    SectionTitle {
        width: parent.width
        visible: screen.model.cards.length > 0
        text: qsTr("卡片库")
    }
    Repeater {
        model: screen.model.cards
        delegate: Column {
            id: cardRow
            required property var modelData
            required property int index
            width: parent ? parent.width : 0
            Hairline {
                width: parent.width
                inset: 20
                visible: cardRow.index > 0
            }
            ListRow {
                width: parent.width
                title: cardRow.modelData.title
                subtitle: cardRow.modelData.desc
                tappable: true
                onTap: screen.model.openCard(cardRow.modelData.key)
                trailingContent: Component {
                    PressStyle {
                        id: addButton
                        objectName: "explore-card-" + cardRow.modelData.key
                        readonly property bool added: cardRow.modelData.added
                        pressScale: 0.95
                        brightnessRadius: height / 2
                        width: label.implicitWidth + 28
                        height: label.implicitHeight + 14
                        Accessible.name: label.text
                        onClicked: screen.model.toggleCard(cardRow.modelData.key)
                        Glass {
                            anchors.fill: parent
                            radius: height / 2
                            tint: Theme.accent
                            tintOpacity: addButton.added ? 0 : 0.15
                            Behavior on tintOpacity {
                                enabled: !Theme.reduceMotion
                                SpringAnimation { spring: 4; damping: 0.7; epsilon: 0.005 }
                            }
                        }
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: addButton.added ? qsTr("已添加") : qsTr("添加")
                            font: Theme.caption
                            color: addButton.added ? Theme.inkTertiary : Theme.accent
                            Behavior on text {
                                enabled: !Theme.reduceMotion
                                SequentialAnimation {
                                    NumberAnimation { target: label; property: "opacity"; to: 0; duration: 90 }
                                    PropertyAction {}
                                    NumberAnimation { target: label; property: "opacity"; to: 1; duration: 90 }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SectionTitle {
        width: parent.width
        text: qsTr("试试这样问")
    }
    Repeater {
        model: screen.model.prompts
        delegate: Column {
            id: promptRow
            required property string modelData
            required property int index
            width: parent ? parent.width : 0
            Hairline {
                width: parent.width
                inset: 56
                visible: promptRow.index > 0
            }
            ListRow {
                objectName: "explore-prompt-" + promptRow.index
                width: parent.width
                title: promptRow.modelData
                icon: "sparkles"
                tappable: true
                onTap: screen.model.askPrompt(promptRow.modelData)
            }
        }
    }
}
