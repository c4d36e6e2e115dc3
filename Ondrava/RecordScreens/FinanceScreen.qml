import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// The month against the budget, spending per category, repayments and the ledger.
DetailScreen {
    id: screen

    required property FinanceScreenModel model

    title: qsTr("财务")
    scrollId: "finance-list"
    actions: Component {
        IconButton {
            objectName: "finance-add"
            icon: "plus"
            label: qsTr("记一笔")
            tint: Theme.ink
            size: 19
            onClicked: screen.model.adding = true
        }
    }
    // The ledger's rows in view are made with the page and the others in the frames after: where
    // they lie is known once the page's items have their places, and the ledger may start below
    // the window, under the categories.
    property bool placed: false
    // Set once the rows in view are made with the page.
    property bool opened: false
    Component.onCompleted: {
        placed = true
        opened = true
        model.appear()
    }
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: screen.detailScrollProxy; repeater: rows }

    function levelColor(level) {
        return level === "danger" ? Theme.danger : level === "warning" ? Theme.warning : Theme.accent
    }

    Column {
        id: page
        width: parent.width
        spacing: 12

        Block {
            x: 20
            width: parent.width - 40
            Text {
                text: screen.model.monthName
                font: Theme.small
                color: Theme.inkTertiary
            }
            Row {
                width: parent.width
                spacing: 10
                Metric {
                    objectName: "finance-spent"
                    width: (parent.width - 10) / 2
                    value: screen.model.spentText
                    label: qsTr("支出")
                }
                Metric {
                    objectName: "finance-second"
                    width: (parent.width - 10) / 2
                    value: screen.model.secondValue
                    label: screen.model.secondLabel
                    valueColor: screen.model.overspent ? Theme.danger : Theme.ink
                }
            }
            ThinProgress {
                objectName: "finance-progress"
                visible: screen.model.hasBudget
                width: parent.width
                fraction: screen.model.ratio
                barColor: screen.levelColor(screen.model.level)
            }
            Text {
                objectName: "finance-budget-line"
                visible: screen.model.hasBudget
                text: screen.model.budgetLine
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Text {
                objectName: "finance-set-budget"
                visible: !screen.model.hasBudget
                text: qsTr("设置月预算，我会帮你盯着")
                font: Theme.caption
                color: Theme.accent
                TapHandler { onTapped: screen.model.budgetSheet = true }
            }
        }
        Row {
            x: 20
            spacing: 10
            PillButton {
                objectName: "finance-record"
                text: qsTr("记一笔")
                onClicked: screen.model.adding = true
            }
            PillButton {
                objectName: "finance-budget"
                text: qsTr("设预算")
                primary: false
                onClicked: screen.model.budgetSheet = true
            }
            PillButton {
                objectName: "finance-advice"
                text: qsTr("理财建议")
                primary: false
                onClicked: screen.model.askForAdvice()
            }
        }
        ListRow {
            objectName: "finance-repayments"
            visible: screen.model.repaymentsLine !== ""
            width: parent.width
            title: qsTr("还款")
            subtitle: screen.model.repaymentsLine
            icon: "creditcard"
            chevron: true
            tappable: true
            onTap: screen.model.openRepayments()
        }
        SectionTitle {
            visible: screen.model.categoryModel.count > 0
            width: parent.width
            text: qsTr("分类")
        }
        Column {
            x: 20
            width: parent.width - 40
            spacing: 14
            Repeater {
                model: screen.model.categoryModel
                delegate: ShareBar {
                    required property var row
                    width: parent ? parent.width : 0
                    label: row.label
                    value: row.value
                    fraction: row.fraction
                }
            }
        }
        SectionTitle { width: parent.width; text: qsTr("流水") }
        // Statements are imported under the me tab's data sources; a user looking here is told so.
        EmptyState {
            objectName: "finance-empty"
            width: parent.width
            visible: screen.model.ledgerModel.count === 0
            text: qsTr("还没有记录。也可以直接在对话里说：午饭 32 元。支付宝、微信账单可以在「我的 → 数据来源 → 账单」里导入。")
        }
        Column {
            id: ledger
            width: parent.width
            Repeater {
                id: rows
                model: screen.model.ledgerModel
                delegate: LazyRow {
                    id: ledgerRow
                    required property var row
                    ready: screen.placed
                    eager: !screen.opened && page.y + ledger.y + ledgerRow.y
                           < screen.detailScrollProxy.contentY + screen.detailScrollProxy.height
                    content: Component {
                        Column {
                            width: ledgerRow.width
                            Hairline { visible: ledgerRow.index > 0; width: parent.width; inset: 20 }
                            ListRow {
                                objectName: "expense-row-" + ledgerRow.row.id
                                width: parent.width
                                title: ledgerRow.row.title
                                subtitle: ledgerRow.row.subtitle
                                trailing: ledgerRow.row.trailing
                                trailingColor: ledgerRow.row.income ? Theme.accent : Theme.ink
                                tappable: true
                                onTap: screen.model.select(ledgerRow.row.id)
                            }
                        }
                    }
                }
            }
        }
    }

    ClosableSheet {
        objectName: "add-expense-sheet"
        isPresented: screen.model.adding
        sheetWidth: 480
        onDismissRequested: screen.model.adding = false
        content: screen.model.adding ? addSheet : null
        Component {
            id: addSheet
            AddExpenseSheet { model: screen.model.addSheet }
        }
    }
    ClosableSheet {
        objectName: "budget-sheet"
        isPresented: screen.model.budgetSheet
        sheetWidth: 420
        onDismissRequested: screen.model.budgetSheet = false
        content: screen.model.budgetSheet ? budgetSheet : null
        Component {
            id: budgetSheet
            BudgetSheet { model: screen.model.budget }
        }
    }
    ConfirmDeleteSheet {
        objectName: "expense-delete-sheet"
        isPresented: screen.model.confirming
        title: screen.model.selectedTitle
        deleteText: qsTr("删除这笔")
        onConfirmed: screen.model.deleteSelected()
        onDismissRequested: screen.model.cancelDelete()
    }
}
