import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// One plan: its figures, period actions, periods and recorded events, with the sheets that
// record what happened and the dialogs that ask before deleting.
DetailScreen {
    id: screen

    required property PlanScreenServices services
    property var route: null
    property real planId: route ? route.number : 0
    readonly property PlanDetailModel model: PlanDetailModel {
        services: screen.services
        planId: screen.planId
    }

    function tone(name) {
        if (name === "green")
            return Theme.accent
        if (name === "tertiary")
            return Theme.inkTertiary
        if (name === "red")
            return Theme.danger
        return undefined
    }

    title: model.exists ? model.title : ""
    onDismiss: services.back()

    EmptyState {
        objectName: "plan-gone"
        width: parent.width
        visible: !screen.model.exists
        text: qsTr("这个还款计划已经不在了")
    }

    ListView {
        id: list
        objectName: "plan-periods"
        visible: screen.model.exists
        width: parent.width
        height: visible ? Math.max(0, screen.detailScrollProxy.height - 32) : 0
        clip: true
        reuseItems: true
        cacheBuffer: 200
        boundsBehavior: Flickable.StopAtBounds
        model: screen.model.hasPeriods ? screen.model.rows : null

        header: Column {
            width: list.width
            spacing: 0
            Item { width: 1; height: 8 }
            Block {
                objectName: "plan-header"
                x: 20
                width: parent.width - 40
                padding: 16
                PlanDetailHeader { width: parent.width; header: screen.model.header }
            }
            FlowLayout {
                objectName: "plan-actions"
                visible: screen.model.hasKind
                x: 20
                width: parent.width - 40
                spacing: 10
                Repeater {
                    model: screen.model.hasKind ? screen.model.actions : []
                    PillButton {
                        required property var modelData
                        required property int index
                        objectName: "action-" + modelData.key
                        text: modelData.text
                        primary: modelData.primary
                        enabled: !modelData.guarded || !screen.model.busy
                        onClicked: screen.model.runAction(index)
                    }
                }
            }
            Item { width: 1; height: screen.model.hasKind ? 6 : 0 }
            ToggleRow {
                objectName: "plan-log-expense"
                visible: screen.model.showExpenseToggle
                width: parent.width
                title: qsTr("还款时同时记账")
                subtitle: qsTr("默认关闭，避免预算重复计算")
                isOn: screen.model.logExpense
                onToggled: on => {
                    screen.model.setLogExpense(on)
                    // The switch follows the stored value, also when the write was refused.
                    isOn = Qt.binding(() => screen.model.logExpense)
                }
            }
            SectionTitle {
                visible: screen.model.hasPeriods
                width: parent.width
                text: screen.model.periodsTitle
            }
        }

        delegate: ListRow {
            id: periodRow
            required property bool event
            required property int period
            required property double entryId
            required property string tone
            required title
            required subtitle
            required trailing
            required tappable
            objectName: event ? "event-" + entryId : "period-" + period
            width: list.width
            // Row contents are the model's; only the colour names map to the kit's palette.
            trailingColor: screen.tone(periodRow.tone)
            onTap: periodRow.event ? screen.model.askToDelete(periodRow.entryId) : screen.model.openPeriod(periodRow.period)
        }

        footer: Column {
            width: list.width
            spacing: 0
            SectionTitle {
                visible: screen.model.pendingEvents.length > 0
                width: parent.width
                text: qsTr("未生效")
            }
            Repeater {
                model: screen.model.pendingEvents
                ListRow {
                    required property var modelData
                    objectName: "event-" + modelData.id
                    width: parent ? parent.width : 0
                    title: modelData.title
                    subtitle: modelData.subtitle
                    trailingColor: Theme.accent
                    tappable: true
                    onTap: screen.model.askToDelete(modelData.id)
                }
            }
            SectionTitle {
                visible: screen.model.showRepaymentsTitle
                width: parent.width
                text: qsTr("归还记录")
            }
            Text {
                objectName: "plan-no-repayments"
                visible: screen.model.showNoRepayments
                x: 20
                width: parent.width - 40
                text: qsTr("还没有归还记录")
                font: Theme.caption
                color: Theme.inkTertiary
            }
            Repeater {
                model: screen.model.repayments
                ListRow {
                    required property var modelData
                    objectName: "repayment-" + modelData.id
                    width: parent ? parent.width : 0
                    title: modelData.title
                    trailing: modelData.trailing
                    tappable: true
                    onTap: screen.model.askToDelete(modelData.id)
                }
            }
            Item { width: 1; height: 20; visible: screen.model.hasKind }
            Row {
                visible: screen.model.hasKind
                x: 20
                spacing: 10
                PillButton {
                    objectName: "plan-status"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.model.active ? qsTr("结清") : qsTr("重新开启")
                    primary: false
                    enabled: !screen.model.busy
                    onClicked: screen.model.toggleStatus()
                }
                PillButton {
                    objectName: "plan-delete"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("删除")
                    primary: false
                    danger: true
                    onClicked: screen.model.askToDeletePlan()
                }
            }
            Item { width: 1; height: 24 }
        }
    }

    ClosableSheet {
        objectName: "plan-sheet"
        isPresented: screen.model.sheet.length > 0
        onDismissRequested: screen.model.closeSheet()
        content: Component {
            Loader {
                sourceComponent: {
                    switch (screen.model.sheetKind) {
                    case "amount": return amountSheet
                    case "rate": return rateSheet
                    case "prepay": return prepaySheet
                    case "period": return periodSheet
                    default: return emptySheet
                    }
                }
            }
        }
    }
    Component { id: amountSheet; AmountSheet { model: screen.model.sheetModel } }
    Component { id: rateSheet; RateSheet { model: screen.model.sheetModel } }
    Component { id: prepaySheet; PrepaySheet { model: screen.model.sheetModel } }
    Component { id: periodSheet; PeriodSheet { detail: screen.model } }
    Component { id: emptySheet; PlanSheet {} }

    ClosableSheet {
        objectName: "entry-dialog"
        isPresented: screen.model.deleting.title !== undefined
        onDismissRequested: screen.model.dismissDelete()
        content: Component {
            PlanDialog {
                title: screen.model.deleting.title || ""
                message: screen.model.deleting.message || ""
                button: screen.model.deleting.button || ""
                onConfirmed: screen.model.confirmDelete()
                onCancelled: screen.model.dismissDelete()
            }
        }
    }
    ClosableSheet {
        objectName: "plan-dialog"
        isPresented: screen.model.deletingPlan
        onDismissRequested: screen.model.dismissDeletePlan()
        content: Component {
            PlanDialog {
                title: screen.model.deletePlanTitle
                message: qsTr("它的还款记录会一起删除；已经记下的支出保留在「财务」里。")
                button: qsTr("删除")
                onConfirmed: screen.model.confirmDeletePlan()
                onCancelled: screen.model.dismissDeletePlan()
            }
        }
    }
}
