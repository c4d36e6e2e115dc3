import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.RecordScreens

// Today's kilocalories against the target, today's meals and the week before.
DetailScreen {
    id: screen

    required property DietScreenModel model

    title: qsTr("饮食")
    scrollId: "diet-list"
    actions: Component {
        IconButton {
            objectName: "diet-add"
            icon: "plus"
            label: qsTr("记录")
            tint: Theme.ink
            size: 19
            onClicked: screen.model.adding = true
        }
    }
    Component.onCompleted: model.appear()

    Column {
        width: parent.width
        spacing: 12

        Block {
            x: 20
            width: parent.width - 40
            Row {
                width: parent.width
                spacing: 10
                Metric {
                    objectName: "diet-total"
                    width: (parent.width - 10) / 2
                    value: screen.model.totalText
                    label: qsTr("今天 kcal")
                }
                Metric {
                    objectName: "diet-remaining"
                    width: (parent.width - 10) / 2
                    value: screen.model.remainingText
                    label: screen.model.remainingLabel
                    TapHandler { onTapped: screen.model.editingTarget = true }
                }
            }
            ThinProgress {
                objectName: "diet-progress"
                width: parent.width
                fraction: screen.model.fraction
                barColor: screen.model.over ? Theme.warning : Theme.accent
            }
        }
        Row {
            x: 20
            spacing: 10
            PillButton {
                objectName: "diet-add-meal"
                text: qsTr("记一餐")
                onClicked: screen.model.adding = true
            }
            PillButton {
                objectName: "diet-advice"
                text: qsTr("饮食建议")
                primary: false
                onClicked: screen.model.askAdvice()
            }
        }
        SectionTitle { width: parent.width; text: qsTr("今天") }
        EmptyState {
            width: parent.width
            visible: screen.model.todayMealModel.count === 0
            text: screen.model.emptyText
        }
        Repeater {
            model: screen.model.todayMealModel
            delegate: ListRow {
                id: mealRow
                required property var row
                required property int index
                objectName: "meal-row-" + row.id
                width: parent ? parent.width : 0
                separatorInset: index !== 0 ? 20 : -1
                title: row.title
                subtitle: row.subtitle
                trailing: row.trailing
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: {
                        mealMenu.mealId = mealRow.row.id
                        mealMenu.popup()
                    }
                }
            }
        }
        SectionTitle { visible: screen.model.recentDayModel.count > 0; width: parent.width; text: qsTr("近 7 天") }
        Repeater {
            model: screen.model.recentDayModel
            delegate: ListRow {
                required property var row
                width: parent ? parent.width : 0
                title: row.title
                subtitle: row.subtitle
                trailing: row.trailing
            }
        }
    }

    // One menu for every meal: the row it was opened on says which meal it deletes.
    Menu {
        id: mealMenu
        property double mealId: 0
        MenuItem {
            objectName: "meal-delete"
            text: qsTr("删除")
            onTriggered: screen.model.deleteMeal(mealMenu.mealId)
        }
    }

    ClosableSheet {
        objectName: "add-meal-sheet"
        isPresented: screen.model.adding
        sheetWidth: 480
        onDismissRequested: screen.model.adding = false
        content: screen.model.adding ? addSheet : null
        Component {
            id: addSheet
            AddMealSheet { model: screen.model.addSheet }
        }
    }
    ClosableSheet {
        objectName: "calorie-target-sheet"
        isPresented: screen.model.editingTarget
        sheetWidth: 420
        onDismissRequested: screen.model.editingTarget = false
        content: screen.model.editingTarget ? targetSheet : null
        Component {
            id: targetSheet
            CalorieTargetSheet { model: screen.model.targetSheet }
        }
    }
}
